#include "shell/frmHistory.h"

#include "core/HeadlineHistory.h"
#include "platform/OpenUrl.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

enum Column { WatchedColumn, ArrivedColumn, SourceColumn, HeadlineColumn };

} // namespace

frmHistory::frmHistory(const HeadlineHistory& history, QWidget* parent)
    : QDialog(parent), history_(history)
{
    setWindowTitle(tr("Recent headlines"));
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(tr("Type to find a headline"));
    txtFilter->setClearButtonEnabled(true);
    txtFilter->setAccessibleName(tr("Find"));
    auto* lblFilter = new QLabel(tr("&Find:"), this);
    lblFilter->setBuddy(txtFilter);

    lstHeadlines = new QTreeWidget(this);
    lstHeadlines->setObjectName(QStringLiteral("lstHeadlines"));
    lstHeadlines->setAccessibleName(tr("Recent headlines"));
    lstHeadlines->setRootIsDecorated(false);
    lstHeadlines->setUniformRowHeights(true);
    lstHeadlines->setAllColumnsShowFocus(true);
    lstHeadlines->setHeaderLabels({tr("Watched"), tr("Arrived"), tr("Source"), tr("Headline")});
    lstHeadlines->header()->setStretchLastSection(true);
    lstHeadlines->header()->setSectionResizeMode(WatchedColumn, QHeaderView::ResizeToContents);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDescription->setMinimumHeight(lblDescription->fontMetrics().lineSpacing() * 4);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdClose = new QPushButton(tr("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* filter = new QHBoxLayout;
    filter->addWidget(lblFilter);
    filter->addWidget(txtFilter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* form = new QVBoxLayout(this);
    form->addLayout(filter);
    form->addWidget(lstHeadlines, 1);
    form->addWidget(lblDescription);
    form->addLayout(buttons);
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 30);

    txtFilter->installEventFilter(this);
    lstHeadlines->installEventFilter(this);
    connect(txtFilter, &QLineEdit::textChanged, this, &frmHistory::Refresh);
    // Not itemActivated: a desktop set to open on one click would open a link at each choice.
    connect(lstHeadlines, &QTreeWidget::itemDoubleClicked, this, &frmHistory::OpenLink);
    connect(lstHeadlines, &QTreeWidget::currentItemChanged, this, &frmHistory::ShowCurrent);
    connect(cmdClose, &QPushButton::clicked, this, &frmHistory::close);
    Refresh();
}

void frmHistory::Refresh()
{
    const int current = lstHeadlines->indexOfTopLevelItem(lstHeadlines->currentItem());
    const std::optional<PastHeadline> chosen =
        current >= 0 ? std::optional(shown_[current]) : std::nullopt;
    lstHeadlines->clear();
    shown_.clear();
    QTreeWidgetItem* again = nullptr;
    QList<QTreeWidgetItem*> rows;
    for (const qsizetype index : history_.Matching(txtFilter->text())) {
        const PastHeadline& h = history_.at(index);
        shown_.append(h);
        auto* row = new QTreeWidgetItem;
        // A mark a screen reader reads out, and a bold line for the eye.
        row->setText(WatchedColumn, h.Watched ? QStringLiteral("\u2605") : QString());
        row->setText(ArrivedColumn,
                     QLocale().toString(h.Arrived.toLocalTime(), QLocale::ShortFormat));
        row->setText(SourceColumn, h.Source);
        row->setText(HeadlineColumn, h.Caption);
        row->setToolTip(HeadlineColumn, h.Description.isEmpty() ? h.Caption : h.Description);
        if (h.Watched) {
            QFont bold = row->font(HeadlineColumn);
            bold.setBold(true);
            for (int column = 0; column < lstHeadlines->columnCount(); ++column)
                row->setFont(column, bold);
        }
        if (chosen && !again && h == *chosen)
            again = row;
        rows.append(row);
    }
    lstHeadlines->addTopLevelItems(rows);
    if (again)
        lstHeadlines->setCurrentItem(again);
    ShowCurrent();
}

void frmHistory::RefreshSoon()
{
    if (std::exchange(refreshPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        Refresh();
    });
}

void frmHistory::ShowCurrent()
{
    const int current = lstHeadlines->indexOfTopLevelItem(lstHeadlines->currentItem());
    if (current < 0) {
        lblDescription->setText(lstHeadlines->topLevelItemCount() == 0 && history_.size() > 0
                                    ? tr("No headline holds \"%1\".").arg(txtFilter->text())
                                    : QString());
        return;
    }
    const PastHeadline& h = shown_[current];
    QString text = h.Caption;
    if (!h.Description.isEmpty())
        text += u'\n' + h.Description;
    if (!h.Link.isEmpty())
        text += u'\n' + h.Link;
    lblDescription->setText(text);
}

void frmHistory::OpenLink(QTreeWidgetItem* item)
{
    const int row = lstHeadlines->indexOfTopLevelItem(item);
    if (row >= 0)
        OpenWebLink(shown_[row].Link);
}

bool frmHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtFilter) {
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            // Into the list, on its first row when none is chosen yet.
            if (lstHeadlines->topLevelItemCount() == 0)
                return true;
            if (!lstHeadlines->currentItem())
                lstHeadlines->setCurrentItem(lstHeadlines->topLevelItem(0));
            lstHeadlines->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The chosen headline, else the first that matches.
            QTreeWidgetItem* item = lstHeadlines->currentItem();
            OpenLink(item ? item : lstHeadlines->topLevelItem(0));
            return true;
        }
        default:
            break;
        }
    } else if (watched == lstHeadlines) {
        QTreeWidgetItem* current = lstHeadlines->currentItem();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenLink(current);
            return true;
        }
        if (key->key() == Qt::Key_Up &&
            (!current || lstHeadlines->indexOfTopLevelItem(current) == 0)) {
            txtFilter->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        // Typing in the list goes on in the filter box.
        if (!key->text().isEmpty() && key->text()[0].isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            txtFilter->setFocus(Qt::OtherFocusReason);
            txtFilter->insert(key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
