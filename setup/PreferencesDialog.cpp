#include "setup/PreferencesDialog.h"

#include "platform/ControlText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// The slider counts half pixels a tick.
constexpr int kHalves = 2;

void Describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    control->setToolTip(description);
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(tr("Ticker preferences"));
    setModal(false);
    chkPauseOnHover = new QCheckBox(tr("&Pause while the pointer is over the ticker"), this);
    lblSpeed = new QLabel(tr("Sp&eed"), this);
    sldSpeed = new QSlider(Qt::Horizontal, this);
    sldSpeed->setRange(1, 4 * kHalves);
    sldSpeed->setPageStep(1);
    sldSpeed->setTickPosition(QSlider::TicksBelow);
    lblSpeed->setBuddy(sldSpeed);
    cmdFont = new QPushButton(this);
    cmdTextColor = new QPushButton(tr("&Text colour..."), this);
    cmdNewColor = new QPushButton(tr("&New headline colour..."), this);
    cmdBackColor = new QPushButton(tr("&Background colour..."), this);
    cmdWatchColor = new QPushButton(tr("W&atched headline colour..."), this);
    cmdDefaultLook = new QPushButton(tr("&Original look"), this);
    chkFollowDesktop = new QCheckBox(tr("Follow the desktop's colours"), this);
    lblWatchWords = new QLabel(tr("&Watch words"), this);
    txtWatchWords = new QLineEdit(this);
    lblWatchWords->setBuddy(txtWatchWords);
    chkWatchSymbols = new QCheckBox(tr("Watch the &monitored symbols too"), this);
    chkNotify = new QCheckBox(tr("Show a desktop &notification for watched headlines"), this);
    lblHideWords = new QLabel(tr("&Hide headlines with"), this);
    txtHideWords = new QLineEdit(this);
    lblHideWords->setBuddy(txtHideWords);
    cmdClose = new QPushButton(tr("&Close"), this);
    cmdClose->setAutoDefault(false);

    Describe(chkPauseOnHover, chkPauseOnHover->text().remove('&'),
             tr("The ticker stops while the mouse pointer is over it"));
    Describe(sldSpeed, tr("Speed"), tr("How fast the headlines move, from slow to fast"));
    Describe(cmdFont, tr("Font"), tr("The font of the headlines"));
    Describe(cmdTextColor, tr("Text colour"), tr("The colour of headlines that are not new"));
    Describe(cmdNewColor, tr("New headline colour"), tr("The colour of new headlines"));
    Describe(cmdBackColor, tr("Background colour"), tr("The colour behind the headlines"));
    Describe(cmdWatchColor, tr("Watched headline colour"),
             tr("The colour of new headlines that hold a watch word"));
    Describe(cmdDefaultLook, tr("Original look"),
             tr("Goes back to the ticker's own font and colours"));
    Describe(chkFollowDesktop, chkFollowDesktop->text(),
             tr("The ticker takes the colours of the desktop's theme"));
    Describe(txtWatchWords, tr("Watch words"),
             tr("Words and symbols, separated by commas, that mark a headline"));
    Describe(chkWatchSymbols, tr("Watch the monitored symbols too"),
             tr("The symbols monitored in the news source are watch words as well"));
    Describe(chkNotify, tr("Show a desktop notification for watched headlines"),
             tr("A watched headline also appears as a desktop notification"));
    Describe(txtHideWords, tr("Hide headlines with"),
             tr("Words, separated by commas; headlines that hold one are not shown"));
    Describe(cmdClose, tr("Close"),
             tr("Back to the settings; their Save keeps these preferences as well"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkPauseOnHover, 0, 0, 1, 3);
    grid->addWidget(lblSpeed, 1, 0);
    grid->addWidget(sldSpeed, 1, 1, 1, 2);
    grid->addWidget(cmdFont, 2, 0);
    grid->addWidget(cmdTextColor, 2, 1);
    grid->addWidget(cmdNewColor, 2, 2);
    grid->addWidget(cmdBackColor, 3, 0);
    grid->addWidget(cmdWatchColor, 3, 1);
    grid->addWidget(cmdDefaultLook, 3, 2);
    grid->addWidget(chkFollowDesktop, 4, 0, 1, 3);
    grid->addWidget(lblWatchWords, 5, 0);
    grid->addWidget(txtWatchWords, 5, 1, 1, 2);
    grid->addWidget(chkWatchSymbols, 6, 1, 1, 2);
    grid->addWidget(chkNotify, 7, 1, 1, 2);
    grid->addWidget(lblHideWords, 8, 0);
    grid->addWidget(txtHideWords, 8, 1, 1, 2);
    grid->addWidget(cmdClose, 9, 2);

    for (QCheckBox* box : {chkPauseOnHover, chkFollowDesktop, chkWatchSymbols, chkNotify})
        connect(box, &QCheckBox::toggled, this, &PreferencesDialog::Changed);
    for (QLineEdit* box : {txtWatchWords, txtHideWords})
        connect(box, &QLineEdit::textEdited, this, &PreferencesDialog::Changed);
    connect(sldSpeed, &QSlider::valueChanged, this, &PreferencesDialog::Changed);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(chkFollowDesktop, &QCheckBox::toggled, this, &PreferencesDialog::ShowChoices);
    connect(cmdFont, &QPushButton::clicked, this, &PreferencesDialog::ChooseFont);
    connect(cmdTextColor, &QPushButton::clicked, this,
            [this] { ChooseColor(&TickerPreferences::TextColor, tr("Text colour")); });
    connect(cmdNewColor, &QPushButton::clicked, this,
            [this] { ChooseColor(&TickerPreferences::NewColor, tr("New headline colour")); });
    connect(cmdBackColor, &QPushButton::clicked, this,
            [this] { ChooseColor(&TickerPreferences::BackgroundColor, tr("Background colour")); });
    connect(cmdWatchColor, &QPushButton::clicked, this,
            [this] { ChooseColor(&TickerPreferences::WatchColor, tr("Watched headline colour")); });
    connect(cmdDefaultLook, &QPushButton::clicked, this, [this] {
        for (auto field : {&TickerPreferences::TickerFont, &TickerPreferences::TextColor,
                           &TickerPreferences::NewColor, &TickerPreferences::BackgroundColor,
                           &TickerPreferences::WatchColor})
            (shown_.*field).clear();
        ShowChoices();
        emit Changed();
    });
}

void PreferencesDialog::Fill(const TickerPreferences& p, const QFont& stripFont)
{
    const QSignalBlocker blocker(this);
    shown_ = p;
    stripFont_ = stripFont;
    chkPauseOnHover->setChecked(p.PauseOnHover);
    sldSpeed->setValue(qRound(p.TickerSpeed * kHalves));
    chkFollowDesktop->setChecked(p.FollowDesktopColors);
    txtWatchWords->setText(QString::fromUtf8(p.WatchWords));
    chkWatchSymbols->setChecked(p.WatchSymbols);
    chkNotify->setChecked(p.NotifyWatched);
    txtHideWords->setText(QString::fromUtf8(p.HideWords));
    ShowChoices();
}

TickerPreferences PreferencesDialog::Preferences() const
{
    TickerPreferences p = shown_;
    p.PauseOnHover = chkPauseOnHover->isChecked();
    p.TickerSpeed = double(sldSpeed->value()) / kHalves;
    p.FollowDesktopColors = chkFollowDesktop->isChecked();
    p.WatchWords = txtWatchWords->text().toUtf8();
    p.WatchSymbols = chkWatchSymbols->isChecked();
    p.NotifyWatched = chkNotify->isChecked();
    p.HideWords = txtHideWords->text().toUtf8();
    return p;
}

void PreferencesDialog::ChooseFont()
{
    QFont font;
    if (shown_.TickerFont.isEmpty() || !font.fromString(QString::fromUtf8(shown_.TickerFont)))
        font = stripFont_;
    bool ok = false;
    font = QFontDialog::getFont(&ok, font, this, tr("Font"));
    if (!ok)
        return;
    shown_.TickerFont = font.toString().toUtf8();
    ShowChoices();
    emit Changed();
}

void PreferencesDialog::ChooseColor(QByteArray TickerPreferences::*field, const QString& title)
{
    const QColor color =
        QColorDialog::getColor(QColor::fromString(QLatin1String(shown_.*field)), this, title);
    if (!color.isValid())
        return;
    shown_.*field = color.name().toLatin1();
    ShowChoices();
    emit Changed();
}

// The font button names the font; the colour buttons wait while the desktop's colours rule.
void PreferencesDialog::ShowChoices()
{
    QFont font;
    cmdFont->setText(
        !shown_.TickerFont.isEmpty() && font.fromString(QString::fromUtf8(shown_.TickerFont))
            ? tr("&Font: %1, %2").arg(ControlText(font.family())).arg(font.pointSizeF())
            : tr("&Font: the ticker's own"));
    const bool own = !chkFollowDesktop->isChecked();
    for (QPushButton* button : {cmdTextColor, cmdNewColor, cmdBackColor})
        button->setEnabled(own);
}
