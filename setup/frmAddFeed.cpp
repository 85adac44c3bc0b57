#include "setup/frmAddFeed.h"

#include "platform/OpenUrl.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

frmAddFeed::frmAddFeed(Check check, Tell tell, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), tell_(std::move(tell))
{
    setWindowTitle(tr("Add feed"));
    txtFeedName = new QLineEdit(this);
    txtFeedAddress = new QLineEdit(this);
    txtFeedAddress->setPlaceholderText(QStringLiteral("https://"));
    txtSymbolAddress = new QLineEdit(this);
    txtSymbolAddress->setPlaceholderText(tr("optional: ## stands for the symbols"));
    lblFoundFeeds = new QLabel(tr("Feeds of the page"), this);
    cboFoundFeeds = new QComboBox(this);
    lblFoundFeeds->setBuddy(cboFoundFeeds);
    cmdAdd = new QPushButton(tr("Add"), this);
    cmdAdd->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"), this);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Name"), txtFeedName);
    fields->addRow(tr("Feed address"), txtFeedAddress);
    fields->addRow(tr("Feed address per symbol"), txtSymbolAddress);
    fields->addRow(lblFoundFeeds, cboFoundFeeds);
    lblFoundFeeds->hide();
    cboFoundFeeds->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto* form = new QVBoxLayout(this);
    form->addLayout(fields);
    form->addLayout(buttons);
    txtFeedAddress->setMinimumWidth(txtFeedAddress->fontMetrics().averageCharWidth() * 50);

    connect(cboFoundFeeds, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            txtFeedAddress->setText(cboFoundFeeds->itemData(index).toString());
    });
    setAcceptDrops(true);
    connect(cmdAdd, &QPushButton::clicked, this, &frmAddFeed::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddFeed::reject);
}

FeedEntry frmAddFeed::Entry() const
{
    return CleanFeedEntry({txtFeedName->text().toUtf8(), txtFeedAddress->text().toUtf8(),
                           txtSymbolAddress->text().toUtf8()});
}

void frmAddFeed::accept()
{
    QString refusal;
    QList<FeedLink> offered;
    {
        WaitCursor wait;
        refusal = check_(Entry(), &offered);
        if (offered.size() == 1) {
            // The page names one feed: that is the one meant.
            txtFeedAddress->setText(QString::fromUtf8(offered[0].Address));
            offered.clear();
            refusal = check_(Entry(), nullptr);
        }
    }
    if (offered.size() > 1) {
        const QSignalBlocker blocker(cboFoundFeeds);
        cboFoundFeeds->clear();
        for (const FeedLink& link : std::as_const(offered)) {
            const QString address = QString::fromUtf8(link.Address);
            cboFoundFeeds->addItem(link.Title.isEmpty() ? address : link.Title + " - " + address,
                                   address);
        }
        cboFoundFeeds->setCurrentIndex(0);
        txtFeedAddress->setText(QString::fromUtf8(offered[0].Address));
        lblFoundFeeds->show();
        cboFoundFeeds->show();
        tell_(tr("This page offers %1 feeds: choose one and press Add").arg(offered.size()));
        return;
    }
    if (!refusal.isEmpty()) {
        tell_(refusal);
        return;
    }
    QDialog::accept();
}

void frmAddFeed::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedWebLink(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmAddFeed::dropEvent(QDropEvent* event)
{
    const QString link = DroppedWebLink(event->mimeData());
    if (link.isEmpty())
        return;
    event->acceptProposedAction();
    TakeLink(link);
}

void frmAddFeed::TakeLink(const QString& link)
{
    txtFeedAddress->setText(link);
    // A name to start with, which the user may change when the link is refused.
    if (txtFeedName->text().trimmed().isEmpty())
        txtFeedName->setText(QUrl(link).host());
    accept();
}
