#include "setup/PreferencesDialog.h"

#include "platform/ControlText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

// A small square of the colour, for the colour buttons.
QIcon Swatch(const QColor& color)
{
    QPixmap swatch(16, 16);
    swatch.fill(color);
    QPainter(&swatch).drawRect(0, 0, 15, 15);
    return QIcon(swatch);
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
    lblSpeedValue = new QLabel(this);
    lblSpeedValue->setObjectName(QStringLiteral("lblSpeedValue"));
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
    cmdCancel = new QPushButton(tr("Cance&l"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancelPreferences"));
    cmdCancel->setAutoDefault(false);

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
    Describe(cmdCancel, tr("Cancel"), tr("Takes back the changes made since this window opened"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkPauseOnHover, 0, 0, 1, 3);
    grid->addWidget(lblSpeed, 1, 0);
    grid->addWidget(sldSpeed, 1, 1);
    grid->addWidget(lblSpeedValue, 1, 2);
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
    grid->addWidget(cmdCancel, 10, 1);
    grid->addWidget(cmdClose, 10, 2);

    for (QCheckBox* box : {chkPauseOnHover, chkFollowDesktop, chkWatchSymbols, chkNotify})
        connect(box, &QCheckBox::toggled, this, &PreferencesDialog::Changed);
    for (QLineEdit* box : {txtWatchWords, txtHideWords})
        connect(box, &QLineEdit::textEdited, this, &PreferencesDialog::Changed);
    connect(sldSpeed, &QSlider::valueChanged, this, &PreferencesDialog::Changed);
    connect(this, &PreferencesDialog::Changed, this, &PreferencesDialog::ShowPreview);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &PreferencesDialog::Cancel);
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

void PreferencesDialog::SetPreview(std::unique_ptr<StripPreview> preview)
{
    preview_ = std::move(preview);
    strip_ = preview_->Look();
    QWidget& strip = preview_->Strip();
    strip.setParent(this);
    strip.setObjectName(QStringLiteral("picPreview"));
    Describe(&strip, tr("Preview"), tr("The strip as these preferences show it"));
    static_cast<QGridLayout*>(layout())->addWidget(&strip, 9, 0, 1, 3);
    ShowPreview();
}

void PreferencesDialog::Fill(const TickerPreferences& p)
{
    {
        const QSignalBlocker blocker(this);
        shown_ = p;
        chkPauseOnHover->setChecked(p.PauseOnHover);
        sldSpeed->setValue(qRound(p.TickerSpeed * kHalves));
        chkFollowDesktop->setChecked(p.FollowDesktopColors);
        txtWatchWords->setText(QString::fromUtf8(p.WatchWords));
        chkWatchSymbols->setChecked(p.WatchSymbols);
        chkNotify->setChecked(p.NotifyWatched);
        txtHideWords->setText(QString::fromUtf8(p.HideWords));
    }
    opened_ = Preferences();
    ShowPreview();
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
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, ShownFont(), this, tr("Font"));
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

QFont PreferencesDialog::ShownFont() const
{
    QFont font;
    if (shown_.TickerFont.isEmpty() || !font.fromString(QString::fromUtf8(shown_.TickerFont)))
        return strip_.Font;
    return font;
}

QColor PreferencesDialog::ShownColor(const QByteArray& chosen, const QColor& fallback) const
{
    const QColor color = QColor::fromString(QLatin1String(chosen));
    return color.isValid() ? color : fallback;
}

double PreferencesDialog::PixelsPerSecond() const
{
    return preview_ ? preview_->PixelsPerSecond(double(sldSpeed->value()) / kHalves) : 0;
}

// The font button names the font, each colour button shows its colour; the colour buttons wait
// while the desktop's colours rule.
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
    cmdTextColor->setIcon(Swatch(ShownColor(shown_.TextColor, strip_.Text)));
    cmdNewColor->setIcon(Swatch(ShownColor(shown_.NewColor, strip_.New)));
    cmdBackColor->setIcon(Swatch(ShownColor(shown_.BackgroundColor, strip_.Back)));
    cmdWatchColor->setIcon(Swatch(ShownColor(shown_.WatchColor, strip_.Watch)));
}

// The preview strip takes every choice at once, as the strip will after Save.
void PreferencesDialog::ShowPreview()
{
    ShowChoices();
    if (!preview_)
        return;
    lblSpeedValue->setText(tr("%1 pixels a second").arg(qRound(PixelsPerSecond())));
    preview_->Show(Preferences());
}

void PreferencesDialog::Cancel()
{
    if (Preferences() != opened_) {
        const TickerPreferences opened = opened_;
        Fill(opened);
        emit Changed();
    }
    reject();
}

// The preview moves only while it can be seen.
void PreferencesDialog::showEvent(QShowEvent* event)
{
    opened_ = Preferences();
    if (preview_)
        preview_->SetMoving(true);
    QDialog::showEvent(event);
}

void PreferencesDialog::hideEvent(QHideEvent* event)
{
    if (preview_)
        preview_->SetMoving(false);
    QDialog::hideEvent(event);
}
