// The strip's window under a headless sway: a layer surface whose exclusive zone is the band
// that tiled windows keep out of, at the bottom or the top, freed while hidden.

#include "SwaySession.h"
#include "core/Closing.h"
#include "core/Settings.h"
#include "shell/DockLayout.h"
#include "shell/PopupMenu.h"
#include "shell/frmSysTray.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

SwaySession* sway = nullptr;

bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Queued before a call that opens a menu in a nested loop: waits for the menu to show, sets
// `opened`, runs `whileOpen` once the compositor has seen the menu, then closes it.
void WhileTheMenuIsOpen(bool& opened, std::function<void()> whileOpen)
{
    QTimer::singleShot(0, [&opened, whileOpen = std::move(whileOpen)] {
        opened = WaitFor([] {
            QWidget* menu = QApplication::activePopupWidget();
            return menu && menu->isVisible();
        });
        // The compositor has seen whatever role the menu got once it painted.
        WaitFor([] { return false; }, 500);
        whileOpen();
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
}

const QRect Output(0, 0, SwaySession::OutputWidth, SwaySession::OutputHeight);

class StripOnSway : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        ASSERT_TRUE(WaitFor([] { return sway->UsableArea() == Output; }))
            << "a band is left over from before: " << Describe(sway->UsableArea());
        window = std::make_unique<frmTicker>(settings);
        height = window->height();
    }
    void TearDown() override
    {
        setClosing(true);
        window.reset();
        setClosing(false);
    }

    static std::string Describe(const QRect& r)
    {
        return QString("%1,%2 %3x%4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }
    bool UsableIs(const QRect& expected)
    {
        return WaitFor([&] { return sway->UsableArea() == expected; });
    }
    QRect AboveBand() const { return QRect(0, 0, Output.width(), Output.height() - height); }
    QRect BelowBand() const { return QRect(0, height, Output.width(), Output.height() - height); }

    Settings settings;
    std::unique_ptr<frmTicker> window;
    int height = 0;
};

TEST_F(StripOnSway, DocksAtTheBottomAndTiledWindowsEndAboveItsBand)
{
    ASSERT_GT(height, 0);
    EXPECT_EQ(window->DockEdge(), DockBottom);
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());

    QWidget other;
    other.setWindowTitle("Another program");
    other.show();
    QRect tiled;
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& [title, rect] : sway->TiledWindows()) {
            if (title == "Another program")
                tiled = rect;
        }
        return !tiled.isEmpty();
    })) << "the other window was never tiled";
    EXPECT_EQ(tiled.bottom(), Output.height() - height - 1) << Describe(tiled);

    // The band shows the strip, not the desktop behind it.
    const QImage band = sway->Shot(QRect(0, Output.height() - height, Output.width(), height));
    ASSERT_FALSE(band.isNull()) << "grim took no screenshot";
    const QImage above = sway->Shot(QRect(0, Output.height() - height - 4, Output.width(), 2));
    ASSERT_FALSE(above.isNull());
    EXPECT_NE(band.pixel(2, height / 2), above.pixel(2, 0));
}

TEST_F(StripOnSway, DocksAtTheTopAndBack)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    RunPopupCommand(*window, CmdDock);
    EXPECT_EQ(window->DockEdge(), DockTop);
    EXPECT_TRUE(UsableIs(BelowBand())) << Describe(sway->UsableArea());

    RunPopupCommand(*window, CmdDock);
    EXPECT_EQ(window->DockEdge(), DockBottom);
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
}

TEST_F(StripOnSway, HidingFreesTheBandShowingReservesItAgain)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    RunPopupCommand(*window, CmdShowHide);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(UsableIs(Output)) << Describe(sway->UsableArea());

    RunPopupCommand(*window, CmdShowHide);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
    // And again: each showing makes a new layer surface.
    RunPopupCommand(*window, CmdShowHide);
    EXPECT_TRUE(UsableIs(Output)) << Describe(sway->UsableArea());
    RunPopupCommand(*window, CmdShowHide);
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
}

TEST_F(StripOnSway, ADropAwayFromTheEdgesFloatsItThereWithoutABand)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    const int dropY = 300;
    window->move(0, dropY);
    window->setDockEdge(DockFloating);
    window->DimensionAppBar();
    EXPECT_TRUE(UsableIs(Output)) << Describe(sway->UsableArea());
    EXPECT_TRUE(WaitFor([&] {
        const QImage shot = sway->Shot(QRect(0, 0, Output.width(), Output.height()));
        const QRgb desktop = shot.pixel(Output.width() - 10, 10);
        return !shot.isNull() && shot.pixel(2, dropY + height / 2) != desktop &&
               shot.pixel(2, Output.height() - height / 2) == desktop;
    })) << "the strip is not at the drop height";

    window->setDockEdge(DockBottom);
    window->DimensionAppBar();
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
}

TEST_F(StripOnSway, WithdrawingTheAppBarFreesTheBand)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    window->RemoveAppBar();
    EXPECT_TRUE(UsableIs(Output)) << Describe(sway->UsableArea());
}

TEST_F(StripOnSway, TheMenuOpensAsAPopupOfTheStripNotAsAWindowOfItsOwn)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    bool opened = false;
    QList<QPair<QString, QRect>> tiledWhileOpen;
    QImage whileOpen;
    WhileTheMenuIsOpen(opened, [&] {
        tiledWhileOpen = sway->TiledWindows();
        whileOpen = sway->Shot(Output);
    });
    ShowPopupMenu(*window, window.get());
    EXPECT_TRUE(opened);
    for (const auto& [title, rect] : tiledWhileOpen)
        ADD_FAILURE() << "tiled while the menu was open: " << title.toStdString() << " "
                      << Describe(rect);
    // Without a pointer the menu opens at the strip's corner, upwards: there is no room below.
    ASSERT_FALSE(whileOpen.isNull()) << "grim took no screenshot";
    const QRgb desktop = whileOpen.pixel(Output.width() - 10, 10);
    EXPECT_NE(whileOpen.pixel(40, Output.height() - height - 10), desktop);
    EXPECT_EQ(whileOpen.pixel(Output.width() - 40, Output.height() - height - 10), desktop);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
    // And once more: each opening gives the new menu its role.
    QTimer::singleShot(0, [&] {
        WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    ShowPopupMenu(*window, window.get());
    EXPECT_TRUE(UsableIs(AboveBand()));
}

// The tray's right click opens the same menu as a popup of the strip: without an owner it would
// be a tiled window filling the workspace. A hidden strip is shown first.
TEST_F(StripOnSway, TheTrayMenuOpensAsAPopupOfTheStripToo)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    frmSysTray tray(*window);
    bool opened = false;
    QList<QPair<QString, QRect>> tiledWhileOpen;
    WhileTheMenuIsOpen(opened, [&] { tiledWhileOpen = sway->TiledWindows(); });
    emit tray.Tray1().RightClick();
    EXPECT_TRUE(opened);
    for (const auto& [title, rect] : tiledWhileOpen)
        ADD_FAILURE() << "tiled while the tray menu was open: " << title.toStdString() << " "
                      << Describe(rect);

    window->HideTicker();
    ASSERT_TRUE(UsableIs(Output));
    emit tray.Tray1().RightClick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(UsableIs(AboveBand()));
    EXPECT_TRUE(sway->TiledWindows().isEmpty());
}

// Last: once the output has changed its mode, sway no longer shows the menu's popup.
TEST_F(StripOnSway, ANewOutputSizeDocksItAgainAcrossTheWholeWidth)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    ASSERT_TRUE(sway->Command("output HEADLESS-1 mode 1024x768"));
    EXPECT_TRUE(UsableIs(QRect(0, 0, 1024, 768 - height))) << Describe(sway->UsableArea());
    EXPECT_TRUE(WaitFor([&] { return window->width() == 1024; })) << window->width();
    ASSERT_TRUE(sway->Command("output HEADLESS-1 mode 1280x720"));
    EXPECT_TRUE(UsableIs(AboveBand())) << Describe(sway->UsableArea());
}

// Last, as it leaves a second output behind: a layer surface belongs to its output, so the strip
// docks at the edge the user chose on the chosen output, also where that edge is not the
// desktop's (the second output lies below the first).
TEST_F(StripOnSway, OnTheChosenOutputItDocksAtTheChosenEdge)
{
    ASSERT_TRUE(UsableIs(AboveBand()));
    ASSERT_TRUE(sway->Command("create_output"));
    ASSERT_TRUE(sway->Command("output HEADLESS-2 mode 1280x720 pos 0 720"));
    ASSERT_TRUE(sway->Command("output HEADLESS-1 pos 0 0"));
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::screens().size() == 2; }));
    const QRect second(0, Output.height(), Output.width(), Output.height());
    for (const char* chosen : {"HEADLESS-1", "HEADLESS-2"}) {
        setClosing(true);
        window.reset();
        setClosing(false);
        settings.Monitor = chosen;
        window = std::make_unique<frmTicker>(settings);
        const bool onSecond = QByteArray(chosen) == "HEADLESS-2";
        EXPECT_TRUE(WaitFor([&] {
            return sway->UsableArea("HEADLESS-1") == (onSecond ? Output : AboveBand()) &&
                   sway->UsableArea("HEADLESS-2") ==
                       (onSecond ? second.adjusted(0, 0, 0, -height) : second);
        })) << chosen
            << ": " << Describe(sway->UsableArea("HEADLESS-1")) << " and "
            << Describe(sway->UsableArea("HEADLESS-2"));
    }
    sway->Command("output HEADLESS-2 disable");
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SwaySession session;
    if (!session.Problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.Problem()));
        return 1;
    }
    sway = &session;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("WAYLAND_DISPLAY", session.WaylandDisplay().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "wayland");
    qunsetenv("DISPLAY");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zarvane");
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
