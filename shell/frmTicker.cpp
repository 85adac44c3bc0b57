#include "shell/frmTicker.h"
#include "platform/WaitCursor.h"

#include "core/Closing.h"
#include "core/Settings.h"
#include "help/ContextHelp.h"
#include "platform/DockFactory.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "platform/ProgramError.h"
#include "platform/ShellLogging.h"
#include "shell/DockLayout.h"
#include "shell/PopupMenu.h"
#include "shell/StripKeys.h"
#include "ticker/Colors.h"
#include "ticker/PngImage.h"
#include "ticker/Ticker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

const char* const StoredProperties = ":/zarvane/frmTicker.Ticker1.props";
const char* const ItemPicture = ":/zarvane/icon32.png";

QRect ToDevice(const QRect& logical, qreal ratio)
{
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                 qRound(logical.width() * ratio), qRound(logical.height() * ratio));
}

} // namespace

frmTicker::frmTicker(Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      settings_(settings), dock_(DockFactory::Create())
{
    setWindowTitle(QString::fromLatin1(kProgramName));
    InitTickerWindow();

    ticker1_ = new Ticker(this);
    setAcceptDrops(true);
    SetHelpContextID(this, HelpContext::frmTicker);
    SetHelpContextID(ticker1_, HelpContext::Ticker1);
    try {
        ticker1_->ReadProperties(PropertyBag::FromFile(QString::fromLatin1(StoredProperties)));
    } catch (const ProgramError& error) {
        // The control keeps its built-in look; the strip still works.
        ShowError(QString(), &error);
    }
    ticker1_->SetPicture(PngImage(QString::fromLatin1(ItemPicture)));
    stored_ = {{ticker1_->ForeColor(), ticker1_->ForeNewColor(), ticker1_->BackColor(),
                ticker1_->ForeNewColor()},
               ticker1_->Font(),
               ticker1_->Interval()};
    ticker1_->setAccessibleName(tr("%1 news ticker").arg(QLatin1String(kProgramName)));
    ticker1_->installEventFilter(this);
    ApplyPreferences();
    connect(ticker1_, &Ticker::Click, this, &frmTicker::Ticker1_Click);
    connect(ticker1_, &Ticker::MouseDown, this, &frmTicker::Ticker1_MouseDown);
    connect(ticker1_, &Ticker::MouseUp, this, &frmTicker::Ticker1_MouseUp);

    const QRect screen = screen_ ? screen_->geometry() : QRect(0, 0, 800, 600);
    barHeightPx_ = StripHeight();
    resize(screen.width(), barHeightPx_);
    ticker1_->setGeometry(0, 0, width(), height());

    // The dock type and struts belong on the native window before it is first mapped.
    winId();

    // The same way as the window manager's own close request. Listening before the strip is
    // first shown: a taskbar may ask as soon as it sees the window.
    dock_->WatchCloseRequests(*this, [this] { close(); });

    dockEdge_ = DockBottom;
    DimensionAppBar();
    setVisible(settings_.TickerVisible);

    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &frmTicker::FollowMonitor);
    connect(qApp, &QGuiApplication::screenAdded, this, &frmTicker::FollowMonitor);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* leaving) {
        if (leaving != screen_)
            return;
        WatchScreen(ChosenScreen(leaving));
        ScreenChanged();
    });
    dock_->WatchPanels([this] { PanelsChanged(); });
}

frmTicker::~frmTicker() = default;

void frmTicker::InitTickerWindow()
{
    WaitCursor wait;
    WatchScreen(ChosenScreen());
    dockEdge_ = DockBottom;
    hide();
}

void frmTicker::WatchScreen(QScreen* screen)
{
    if (screen_)
        disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen;
    if (!screen_)
        return;
    twipsPerPixelX_ = TwipsPerPixel(screen_->logicalDotsPerInchX());
    twipsPerPixelY_ = TwipsPerPixel(screen_->logicalDotsPerInchY());
    connect(screen_, &QScreen::geometryChanged, this, &frmTicker::ScreenChanged);
}

QScreen* frmTicker::ChosenScreen(const QScreen* leaving) const
{
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.removeAll(leaving);
    if (screens.isEmpty())
        return nullptr;
    QStringList names;
    for (const QScreen* screen : screens)
        names.append(screen->name());
    QScreen* primary = QGuiApplication::primaryScreen();
    const int at = ChosenMonitor(names, std::max(int(screens.indexOf(primary)), 0),
                                 QString::fromUtf8(settings_.Monitor));
    return screens[at];
}

void frmTicker::FollowMonitor()
{
    QScreen* chosen = ChosenScreen();
    if (chosen == screen_)
        return;
    WatchScreen(chosen);
    ScreenChanged();
}

void frmTicker::ScreenChanged()
{
    if (!screen_)
        return;
    resize(screen_->geometry().width(), barHeightPx_);
    if (dockEdge_ != DockTop && dockEdge_ != DockBottom)
        return;
    try {
        PlaceBand(true);
    } catch (const ProgramError& error) {
        ShowError(tr("Error dimensioning docked appbar."), &error);
    }
}

void frmTicker::PanelsChanged()
{
    if (dockEdge_ != DockTop && dockEdge_ != DockBottom)
        return;
    try {
        PlaceBand(false);
    } catch (const ProgramError& error) {
        ShowError(QStringLiteral("Error dimensioning docked appbar."), &error);
    }
}

void frmTicker::setVisible(bool visible)
{
    if (!visible && isVisible())
        dock_->Unmapping(*this);
    if (!visible || isVisible() || !testAttribute(Qt::WA_WState_Created)) {
        QWidget::setVisible(visible);
        return;
    }
    try {
        dock_->PrepareMap(*this);
    } catch (const ProgramError& error) {
        // An ordinary window still shows the news.
        ShowError(QString(), &error);
    }
    QWidget::setVisible(true);
    try {
        dock_->Mapped(*this);
    } catch (const ProgramError& error) {
        ShowError(QString(), &error);
    }
}

void frmTicker::DimensionAppBar()
{
    WaitCursor wait;
    try {
        PlaceBand(true);
        show();
        raise();
    } catch (const ProgramError& error) {
        ShowError(tr("Error dimensioning docked appbar."), &error);
    }
}

void frmTicker::PlaceBand(bool force)
{
    if ((dockEdge_ != DockTop && dockEdge_ != DockBottom) || !screen_) {
        placedBand_ = QRect();
        RemoveAppBar(); // a floating strip stays where it was dropped, with no band
        return;
    }
    // The new band replaces the old one in one step: clearing it first would make the window
    // manager lay out the desktop twice, and it may put the strip back while doing so.
    const qreal ratio = screen_->devicePixelRatio();
    const QRect monitorPx = ToDevice(screen_->geometry(), ratio);
    const QRect rootPx =
        dock_->EdgesPerMonitor() ? monitorPx : ToDevice(screen_->virtualGeometry(), ratio);
    const QRect freePx = dock_->FreeArea(*this, monitorPx);
    const DockPlan plan =
        PlanDock(dockEdge_, monitorPx, rootPx, freePx, qRound(barHeightPx_ * ratio));
    const DockSide side = plan.Side;
    const QRect bandPx = plan.Band;
    if (!force && bandPx == placedBand_)
        return;
    dock_->Place(*this, bandPx);
    if (side.Strut)
        dock_->SetStrut(*this,
                        side.Edge == DockTop ? DesktopDock::Edge::Top : DesktopDock::Edge::Bottom,
                        bandPx);
    else
        dock_->ClearStrut(*this);
    placedBand_ = bandPx;
    if (side.Edge != dockEdge_)
        qCWarning(lcShell) << "monitor" << screen_->name() << "has no edge at the desktop's"
                           << (dockEdge_ == DockTop ? "top" : "bottom")
                           << "for a band: docked at its"
                           << (side.Edge == DockTop ? "top" : "bottom");
    else if (!side.Strut)
        qCWarning(lcShell) << "monitor" << screen_->name()
                           << "touches neither edge of the desktop: docked without a reserved band";
    if (dock_->ReservesBands())
        qCDebug(lcShell) << "docked at" << side.Edge << "band" << bandPx << "free" << freePx;
    else
        qCDebug(lcShell) << "placed at" << side.Edge << "band" << bandPx
                         << "with no band reserved: the desktop offers no way to dock";
}

void frmTicker::RemoveAppBar()
{
    try {
        dock_->ClearStrut(*this);
    } catch (const ProgramError& error) {
        ShowError(tr("Error unregistering docked appbar."), &error);
    }
}

void frmTicker::ShowTicker()
{
    ticker1_->StartText();
    show();
    raise();
}

void frmTicker::HideTicker()
{
    ticker1_->StopText();
    hide();
}

void frmTicker::Ticker1_Click()
{
    // The release that ends a drag is no click on a headline.
    if (dragged_ || (measuring_ && IsDrag(dragStart_, QCursor::pos())))
        return;
    OpenWebLink(ticker1_->GetTag());
}

void frmTicker::Ticker1_MouseDown(qint16 Button, qint16, float, float)
{
    if (Button == 2) {
        ShowPopupMenu(*this, this);
        return;
    }
    // A dock window gets the keyboard only when asked for it.
    keyboard_->Borrow(*this);
    ticker1_->setFocus(Qt::MouseFocusReason);
    if (!measuring_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    measuring_ = true;
    dragged_ = false;
    dragStart_ = QCursor::pos();
}

void frmTicker::Ticker1_MouseUp(qint16, qint16, float, float)
{
    if (!measuring_)
        return; // a right click never starts a drag
    EndDragMeasure();
    const QPoint drop = QCursor::pos();
    if (!IsDrag(dragStart_, drop))
        return;
    dragged_ = true;
    // A click raised by this same release comes before the next pass of the event loop.
    QTimer::singleShot(0, this, [this] { dragged_ = false; });
    const QRect screen = screen_ ? screen_->geometry() : geometry();
    move(screen.left(), drop.y());
    dockEdge_ = DropEdge((drop.y() - screen.top()) * twipsPerPixelY_,
                         barHeightPx_ * twipsPerPixelY_, screen.height() * twipsPerPixelY_);
    DimensionAppBar();
}

void frmTicker::EndDragMeasure()
{
    if (!measuring_)
        return;
    measuring_ = false;
    QApplication::restoreOverrideCursor();
}

void frmTicker::closeEvent(QCloseEvent* event)
{
    ticker1_->StopText();
    if (Closing()) {
        event->accept();
        return;
    }
    event->ignore();
    emit ExitRequested();
}

void frmTicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_F1) {
        QWidget::keyPressEvent(event);
        return;
    }
    ShowContextHelp(this);
    event->accept();
}

void frmTicker::mouseReleaseEvent(QMouseEvent* event)
{
    EndDragMeasure();
    QWidget::mouseReleaseEvent(event);
}

void frmTicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (ticker1_)
        ticker1_->setGeometry(0, 0, width(), height());
}

// The control fits itself to its picture at the first headline and may leave a few rows of the
// window below it: those take the strip's background too, not the window's grey.
void frmTicker::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), ToQColor(ticker1_->BackColor()));
}

void frmTicker::ApplyPreferences()
{
    ApplyStripLook(*ticker1_, settings_.Preferences, stored_, palette());
    update();
    // A taller font makes a taller strip, and a docked one reserves the taller band.
    if (testAttribute(Qt::WA_WState_Created) && barHeightPx_ != StripHeight()) {
        barHeightPx_ = StripHeight();
        resize(width(), barHeightPx_);
        if (dockEdge_ == DockTop || dockEdge_ == DockBottom)
            DimensionAppBar();
    }
}

int frmTicker::StripHeight() const
{
    return std::max(HeightTwips / twipsPerPixelY_, ticker1_->ContentHeight());
}

void frmTicker::ApplyColors()
{
    ApplyStripColors(*ticker1_, settings_.Preferences, stored_, palette());
    update();
}

QPoint frmTicker::MenuPosition() const
{
    const int y = dockEdge_ == DockTop ? ticker1_->height() : 0;
    return ticker1_->mapToGlobal(QPoint(ticker1_->width() / 2, y));
}

void frmTicker::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedWebLink(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmTicker::dropEvent(QDropEvent* event)
{
    const QString link = DroppedWebLink(event->mimeData());
    if (link.isEmpty())
        return;
    event->acceptProposedAction();
    emit FeedLinkDropped(link);
}

void frmTicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && ticker1_ &&
        settings_.Preferences.FollowDesktopColors)
        ApplyColors();
}

bool frmTicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ticker1_ && event->type() == QEvent::KeyPress &&
        StripKeyPressed(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool frmTicker::StripKeyPressed(const QKeyEvent& event)
{
    switch (StripKeyOf(event.key(), event.modifiers())) {
    case StripKey::None:
        return false;
    case StripKey::Menu:
        ShowPopupMenu(*this, this, MenuPosition());
        break;
    case StripKey::StartStop:
        RunPopupCommand(*this, CmdStartStop);
        break;
    case StripKey::Left:
        ticker1_->MoveByHand(-120);
        break;
    case StripKey::Right:
        ticker1_->MoveByHand(120);
        break;
    case StripKey::Open:
        if (const qint16 slot = ticker1_->Engine().SlotNearest(ticker1_->Engine().StripWidth() / 2))
            ticker1_->Activate(slot);
        break;
    case StripKey::Release:
        ticker1_->clearFocus();
        keyboard_->GiveBack(*this);
        break;
    case StripKey::History:
        RunPopupCommand(*this, CmdHistory);
        break;
    }
    return true;
}
