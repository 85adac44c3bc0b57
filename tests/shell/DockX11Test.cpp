#include "shell/frmTicker.h"

#include "ShellFixture.h"
#include "common/XDesktop.h"
#include "core/Closing.h"
#include "platform/MessageBox.h"
#include "shell/DockLayout.h"
#include "shell/PopupMenu.h"
#include "shell/frmSplash.h"
#include "shell/frmSysTray.h"
#include "ticker/Ticker.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <optional>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

enum { Left, Right, Top, Bottom, TopStartX = 8, TopEndX, BottomStartX, BottomEndX };

class DockX11 : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs the test desktop (DISPLAY)";
        // On a loaded machine the tray panel may still be starting.
        WaitFor([&] { return (trayer = x.Trayer()) != 0 && !x.Geometry(trayer).isEmpty(); }, 15000);
        ASSERT_NE(trayer, 0u) << "needs trayer docked at the bottom";
        trayerRect = x.Geometry(trayer);
        screen = QGuiApplication::primaryScreen()->geometry();
        window = std::make_unique<frmTicker>(settings);
        id = uint32_t(window->winId());
        ASSERT_TRUE(WaitFor([&] { return x.Mapped(id); }));
    }
    void TearDown() override
    {
        setClosing(true);
        window.reset();
        setClosing(false);
        // The next test starts from the desktop without our band.
        WaitFor([&] { return x.WorkArea().bottom() == trayerRect.top() - 1; }, 3000);
    }

    // Waits until the window sits at `rect` on the root window.
    bool SitsAt(const QRect& rect)
    {
        return WaitFor([&] { return x.Geometry(id) == rect; });
    }
    bool WorkAreaEndsAt(int bottom)
    {
        return WaitFor([&] { return x.WorkArea().bottom() == bottom; });
    }

    XDesktop x;
    uint32_t trayer = 0;
    QRect trayerRect;
    QRect screen;
    Settings settings;
    std::unique_ptr<frmTicker> window;
    uint32_t id = 0;
};

TEST_F(DockX11, IsADockOnEveryDesktopDirectlyAboveTheTrayPanel)
{
    EXPECT_EQ(x.Property(id, "_NET_WM_WINDOW_TYPE"),
              std::vector<uint32_t>{x.Atom("_NET_WM_WINDOW_TYPE_DOCK")});
    EXPECT_EQ(x.Property(id, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFFu});

    const int height = window->height();
    const QRect band(0, trayerRect.top() - height, screen.width(), height);
    EXPECT_TRUE(SitsAt(band)) << x.Geometry(id).y() << " trayer at " << trayerRect.top();

    const std::vector<uint32_t> partial = x.Property(id, "_NET_WM_STRUT_PARTIAL");
    ASSERT_EQ(partial.size(), 12u);
    EXPECT_EQ(int(partial[Bottom]), screen.height() - band.top());
    EXPECT_EQ(partial[Top], 0u);
    EXPECT_EQ(int(partial[BottomStartX]), 0);
    EXPECT_EQ(int(partial[BottomEndX]), screen.width() - 1);
    const std::vector<uint32_t> strut = x.Property(id, "_NET_WM_STRUT");
    ASSERT_EQ(strut.size(), 4u);
    EXPECT_EQ(strut[Bottom], partial[Bottom]);

    // Other windows end above the strip.
    EXPECT_TRUE(WorkAreaEndsAt(band.top() - 1)) << x.WorkArea().bottom();
}

TEST_F(DockX11, DockingAgainLeavesTheStripWhereItIs)
{
    const QRect band(0, trayerRect.top() - window->height(), screen.width(), window->height());
    ASSERT_TRUE(SitsAt(band));
    ASSERT_TRUE(WorkAreaEndsAt(band.top() - 1));
    for (int i = 0; i < 3; ++i) {
        window->DimensionAppBar();
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(x.Geometry(id), band) << "after docking again " << i + 1;
        EXPECT_EQ(int(x.Property(id, "_NET_WM_STRUT_PARTIAL").at(Bottom)),
                  screen.height() - band.top());
    }
}

TEST_F(DockX11, DocksAtTheTopAndBack)
{
    const int height = window->height();
    RunPopupCommand(*window, CmdDock);
    EXPECT_EQ(window->DockEdge(), DockTop);
    EXPECT_TRUE(SitsAt(QRect(0, 0, screen.width(), height))) << x.Geometry(id).y();
    std::vector<uint32_t> partial = x.Property(id, "_NET_WM_STRUT_PARTIAL");
    ASSERT_EQ(partial.size(), 12u);
    EXPECT_EQ(int(partial[Top]), height);
    EXPECT_EQ(partial[Bottom], 0u);
    EXPECT_EQ(int(partial[TopEndX]), screen.width() - 1);
    EXPECT_TRUE(WaitFor([&] { return x.WorkArea().top() == height; }));
    // The tray panel alone holds the bottom now.
    EXPECT_TRUE(WorkAreaEndsAt(trayerRect.top() - 1));

    RunPopupCommand(*window, CmdDock);
    EXPECT_TRUE(SitsAt(QRect(0, trayerRect.top() - height, screen.width(), height)));
    EXPECT_TRUE(WaitFor([&] { return x.WorkArea().top() == 0; }));
}

// A large font makes the strip taller, and the band it reserves with it; the ticker's own font
// brings the design height back.
TEST_F(DockX11, TheBandFollowsTheFontsHeight)
{
    const int design = window->height();
    settings.Preferences.TickerFont = QFont(QStringLiteral("DejaVu Sans"), 28).toString().toUtf8();
    window->ApplyPreferences();
    const int tall = window->height();
    ASSERT_GT(tall, design);
    EXPECT_TRUE(SitsAt(QRect(0, trayerRect.top() - tall, screen.width(), tall)))
        << x.Geometry(id).height();
    EXPECT_TRUE(WaitFor([&] {
        return int(x.Property(id, "_NET_WM_STRUT_PARTIAL").at(Bottom)) ==
               screen.height() - (trayerRect.top() - tall);
    }));
    EXPECT_TRUE(WorkAreaEndsAt(trayerRect.top() - tall - 1)) << x.WorkArea().bottom();

    settings.Preferences.TickerFont.clear();
    window->ApplyPreferences();
    EXPECT_EQ(window->height(), design);
    EXPECT_TRUE(SitsAt(QRect(0, trayerRect.top() - design, screen.width(), design)));
    EXPECT_TRUE(WorkAreaEndsAt(trayerRect.top() - design - 1)) << x.WorkArea().bottom();
}

TEST_F(DockX11, ADragFloatsTheStripAtTheDropHeightStillOnTop)
{
    const int dropY = 400;
    QCursor::setPos(QPoint(800, trayerRect.top() - 10));
    emit window->Ticker1().MouseDown(1, 0, 0, 0);
    QCursor::setPos(QPoint(800, dropY));
    emit window->Ticker1().MouseUp(1, 0, 0, 0);
    EXPECT_EQ(window->DockEdge(), DockFloating);
    EXPECT_TRUE(SitsAt(QRect(0, dropY, screen.width(), window->height()))) << x.Geometry(id).y();
    EXPECT_TRUE(x.Property(id, "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_TRUE(x.Property(id, "_NET_WM_STRUT").empty());
    EXPECT_TRUE(WorkAreaEndsAt(trayerRect.top() - 1));
    const std::vector<uint32_t> state = x.Property(id, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), x.Atom("_NET_WM_STATE_ABOVE")), state.end());
    EXPECT_TRUE(x.Mapped(id));
}

TEST_F(DockX11, HidingUnmapsAndFreesTheBandShowingBringsBoth)
{
    const QRect band(0, trayerRect.top() - window->height(), screen.width(), window->height());
    ASSERT_TRUE(WorkAreaEndsAt(band.top() - 1));
    RunPopupCommand(*window, CmdShowHide);
    EXPECT_TRUE(WaitFor([&] { return !x.Mapped(id); }));
    EXPECT_TRUE(WorkAreaEndsAt(trayerRect.top() - 1));
    EXPECT_FALSE(window->Ticker1().Moving());

    RunPopupCommand(*window, CmdShowHide);
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(id); }));
    EXPECT_TRUE(SitsAt(band));
    EXPECT_TRUE(WorkAreaEndsAt(band.top() - 1));
    EXPECT_EQ(x.Property(id, "_NET_WM_WINDOW_TYPE"),
              std::vector<uint32_t>{x.Atom("_NET_WM_WINDOW_TYPE_DOCK")});
    EXPECT_TRUE(window->Ticker1().Moving());
    // Window managers may drop the desktop of a withdrawn window; the strip asks again.
    EXPECT_TRUE(WaitFor(
        [&] { return x.Property(id, "_NET_WM_DESKTOP") == std::vector<uint32_t>{0xFFFFFFFFu}; }));
}

TEST(SplashX11, IsASplashWindowThatNoTaskbarOrTilerTakes)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "needs the test desktop (DISPLAY)";
    XDesktop x;
    QPointer<frmSplash> splash = frmSplash::Display();
    const auto id = uint32_t(splash->winId());
    ASSERT_TRUE(WaitFor([&] { return x.Mapped(id); }));
    // The first type a window manager knows is the one it takes.
    EXPECT_EQ(x.Property(id, "_NET_WM_WINDOW_TYPE").at(0), x.Atom("_NET_WM_WINDOW_TYPE_SPLASH"));
    splash->close();
    EXPECT_TRUE(WaitFor([&] { return splash.isNull(); }));
}

TEST_F(DockX11, APanelStartedLaterPushesTheStripAndItsEndLetsItBack)
{
    const int height = window->height();
    const QRect aboveTrayer(0, trayerRect.top() - height, screen.width(), height);
    ASSERT_TRUE(SitsAt(aboveTrayer));
    // A taller panel arrives at the bottom, as another program would put there.
    const uint32_t panel = x.AddBottomPanel(60, screen.width(), screen.height());
    EXPECT_TRUE(SitsAt(QRect(0, screen.height() - 60 - height, screen.width(), height)))
        << x.Geometry(id).y();
    EXPECT_TRUE(WaitFor(
        [&] { return int(x.Property(id, "_NET_WM_STRUT_PARTIAL").at(Bottom)) == 60 + height; }));
    EXPECT_TRUE(WorkAreaEndsAt(screen.height() - 60 - height - 1)) << x.WorkArea().bottom();
    // Settled, it stays there: no walk by its own height.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(x.Geometry(id).y(), screen.height() - 60 - height);

    x.Destroy(panel);
    EXPECT_TRUE(SitsAt(aboveTrayer)) << x.Geometry(id).y();
    EXPECT_TRUE(WorkAreaEndsAt(aboveTrayer.top() - 1));
}

// Keeps the window manager's notices of a window's place and size from the program while it
// lives, as a loaded machine delays them.
struct HeldNotices : QAbstractNativeEventFilter
{
    explicit HeldNotices(uint32_t window) : window(window) { qApp->installNativeEventFilter(this); }
    ~HeldNotices() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        return type == "xcb_generic_event_t" &&
               (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
               reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == window;
    }
    uint32_t window;
};

// The window manager's notice of an earlier, taller size (a larger font's) can reach the strip
// after it was sized again, and the strip can dock again before the notice of its present size
// comes: it docks at its own height all the same. Each way starts from a new strip, which has
// never been told of that size.
enum class Redock { PanelArrives, ScreenChanges };

class DockX11AfterALateNotice : public DockX11, public ::testing::WithParamInterface<Redock>
{
};

TEST_P(DockX11AfterALateNotice, DocksAtTheStripsOwnHeight)
{
    const int height = window->height();
    const QRect aboveTrayer(0, trayerRect.top() - height, screen.width(), height);
    const int earlier = height + 17;
    ASSERT_TRUE(SitsAt(aboveTrayer)) << x.Geometry(id).y() << " " << x.Geometry(id).height();
    const bool panelArrives = GetParam() == Redock::PanelArrives;
    uint32_t panel = 0;
    {
        HeldNotices held(id);
        // What the program has taken in already comes before the late notice.
        QWindowSystemInterface::flushWindowSystemEvents();
        QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle(), QRect(0, trayerRect.top() - earlier, screen.width(), earlier));
        ASSERT_EQ(window->height(), earlier);
        if (panelArrives) {
            panel = x.AddBottomPanel(60, screen.width(), screen.height());
        } else {
            QScreen* primary = QGuiApplication::primaryScreen();
            emit primary->geometryChanged(primary->geometry());
        }
        const int reserved = (panelArrives ? 60 : screen.height() - trayerRect.top()) + height;
        EXPECT_TRUE(WaitFor([&] {
            return int(x.Property(id, "_NET_WM_STRUT_PARTIAL").at(Bottom)) == reserved;
        })) << x.Property(id, "_NET_WM_STRUT_PARTIAL").at(Bottom);
    }
    const int top = (panelArrives ? screen.height() - 60 : trayerRect.top()) - height;
    EXPECT_TRUE(SitsAt(QRect(0, top, screen.width(), height)))
        << x.Geometry(id).y() << " " << x.Geometry(id).height();
    EXPECT_TRUE(WorkAreaEndsAt(top - 1)) << x.WorkArea().bottom();
    if (panel)
        x.Destroy(panel);
}

INSTANTIATE_TEST_SUITE_P(Redocks, DockX11AfterALateNotice,
                         ::testing::Values(Redock::PanelArrives, Redock::ScreenChanges),
                         [](const ::testing::TestParamInfo<Redock>& info) {
                             return info.param == Redock::PanelArrives ? "APanelArrives"
                                                                       : "TheScreenChanges";
                         });

TEST_F(DockX11, AScreenChangeDocksTheStripAgainInPlace)
{
    const int height = window->height();
    const QRect aboveTrayer(0, trayerRect.top() - height, screen.width(), height);
    ASSERT_TRUE(SitsAt(aboveTrayer));
    ASSERT_TRUE(WorkAreaEndsAt(aboveTrayer.top() - 1));
    QScreen* primary = QGuiApplication::primaryScreen();
    emit primary->geometryChanged(primary->geometry());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(x.Geometry(id), aboveTrayer);
}

TEST_F(DockX11, AFloatingStripStaysPutOnAScreenChange)
{
    QCursor::setPos(QPoint(800, trayerRect.top() - 10));
    emit window->Ticker1().MouseDown(1, 0, 0, 0);
    QCursor::setPos(QPoint(800, 500));
    emit window->Ticker1().MouseUp(1, 0, 0, 0);
    const QRect floating(0, 500, screen.width(), window->height());
    ASSERT_TRUE(SitsAt(floating));
    QScreen* primary = QGuiApplication::primaryScreen();
    emit primary->geometryChanged(primary->geometry());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(x.Geometry(id), floating);
    EXPECT_TRUE(x.Property(id, "_NET_WM_STRUT_PARTIAL").empty());
}

// Straight from the window manager, and through it as a taskbar asks (the test desktop's openbox
// passes no close on to a dock window).
TEST_F(DockX11, ACloseRequestFromTheWindowManagerAsksToExit)
{
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        QSignalSpy exit(window.get(), &frmTicker::ExitRequested);
        ASSERT_TRUE((x.*way.send)(id));
        EXPECT_TRUE(WaitFor([&] { return exit.count() == 1; }));
        WaitFor([] { return false; }, 200);
        EXPECT_EQ(exit.count(), 1);
        EXPECT_TRUE(x.Mapped(id)); // the shutdown, not the request, takes the window away
    }
}

// A taskbar may ask as soon as the strip shows: the strip must be listening by then.
TEST_F(DockX11, ACloseRequestSentAsTheStripFirstShowsIsNotLost)
{
    struct AtShow : QObject
    {
        XDesktop& x;
        bool sent = false;
        explicit AtShow(XDesktop& desktop) : x(desktop) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<frmTicker*>(watched))
                sent = x.RequestCloseFromWindowManager(
                    uint32_t(static_cast<QWidget*>(watched)->winId()));
            return false;
        }
    } atShow(x);
    setClosing(true);
    window.reset();
    setClosing(false);
    qApp->installEventFilter(&atShow);
    window = std::make_unique<frmTicker>(settings);
    qApp->removeEventFilter(&atShow);
    ASSERT_TRUE(atShow.sent) << "the strip did not show, or the X server refused the request";
    QSignalSpy exit(window.get(), &frmTicker::ExitRequested);
    EXPECT_TRUE(WaitFor([&] { return exit.count() == 1; }));
    id = uint32_t(window->winId());
}

// Clicks with the real pointer, as the user would.
void Click(QPoint at, int button)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
}

TEST_F(DockX11, TheTrayIconSitsInTheTrayPanelAndItsClicksWork)
{
    frmSysTray host(*window);
    Tray& tray = host.Tray1();
    ASSERT_TRUE(WaitFor([&] { return trayerRect.contains(tray.Icon().geometry().center()); }))
        << "icon at " << tray.Icon().geometry().x() << "," << tray.Icon().geometry().y();
    // The tray panel lays its icons out again as they arrive: wait until the place holds.
    QRect place = tray.Icon().geometry();
    for (int steady = 0; steady < 5;) {
        WaitFor([] { return false; }, 100);
        steady = tray.Icon().geometry() == place ? steady + 1 : 0;
        place = tray.Icon().geometry();
    }
    const QPoint icon = place.center();

    Click(icon, 1);
    EXPECT_TRUE(WaitFor([&] { return !x.Mapped(id); }));
    EXPECT_FALSE(window->Ticker1().Moving());
    WaitFor([] { return false; }, 300);
    Click(icon, 1);
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(id); }));
    EXPECT_TRUE(window->Ticker1().Moving());

    // The right button opens the menu; Escape leaves it without effect.
    WaitFor([] { return false; }, 300);
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                shown.append(a->text());
            menu->close();
        }
    });
    poll.start(50);
    Click(icon, 3);
    EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.value(0), QStringLiteral("&Pause Ticker"));
    EXPECT_TRUE(x.Mapped(id));
}

void Pointer(const QStringList& steps)
{
    QProcess::execute(QStringLiteral("xdotool"), steps);
}

TEST_F(DockX11, DraggingTheStripWithThePointerFloatsItAndARightClickOpensTheMenu)
{
    const QRect band(0, trayerRect.top() - window->height(), screen.width(), window->height());
    ASSERT_TRUE(SitsAt(band));
    const QString x0 = QString::number(screen.width() / 3);
    Pointer({"mousemove", x0, QString::number(band.center().y()), "mousedown", "1"});
    WaitFor([] { return false; }, 200);
    Pointer({"mousemove", x0, "600"});
    WaitFor([] { return false; }, 200);
    Pointer({"mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return window->DockEdge() == DockFloating; }));
    EXPECT_TRUE(SitsAt(QRect(0, 600, screen.width(), window->height()))) << x.Geometry(id).y();
    EXPECT_TRUE(x.Property(id, "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass of the measure is gone

    QString first;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            first = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
            menu->close();
        }
    });
    poll.start(50);
    Pointer({"mousemove", x0, "610", "click", "3"});
    EXPECT_TRUE(WaitFor([&] { return !first.isEmpty(); }));
    EXPECT_EQ(first, QStringLiteral("&Start Ticker"));
    WaitFor([] { return false; }, 300);
    // The right button never drags: the strip is where it was dropped.
    EXPECT_EQ(x.Geometry(id), QRect(0, 600, screen.width(), window->height()));
    EXPECT_EQ(window->DockEdge(), DockFloating);
}

TEST_F(DockX11, ARefusedDockingIsReportedAndTheProgramGoesOn)
{
    QStringList shown;
    std::optional<ScopedMessageBoxForTesting> boxGuard;
    boxGuard.emplace([&](const MessageBoxRequest& request) {
        const QString& text = request.text;
        shown.append(text);
        return QMessageBox::Ok;
    });
    // The window vanishes behind the program's back, so the server refuses every request.
    x.Destroy(id);
    WaitFor([] { return false; }, 200);
    window->DimensionAppBar();
    boxGuard.reset();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error dimensioning docked appbar.")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("X error 3"))) << shown[0].toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
