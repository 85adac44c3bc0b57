// The strip scrolled by the X server against the same strip painted by the toolkit alone. Runs
// on the test desktop: the server's own pixels are read back from the window.
#include "ticker/Ticker.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TickerServerScrollTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs the X11 test desktop";
        ticker.ReadProperties(PropertyBag::FromFile(":/zarvane/frmTicker.Ticker1.props"));
        ticker.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        ticker.setGeometry(0, 200, 500, 32);
        for (const char* text : {"first headline", "second", "third one here", "4", "fifth"})
            ticker.setCaption(QString::fromLatin1(text));
        ticker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticker));
        // The window counts as covered until the server says otherwise.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ticker.tmr1_Timer(16);
                return ticker.ServerDrawn();
            },
            10000))
            << "the server never scrolled the strip";
    }

    QImage Shown()
    {
        return ticker.screen()
            ->grabWindow(ticker.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Pixels that differ between the window as the server left it and after the toolkit
    // painted all of it anew.
    int DifferingPixels()
    {
        const QImage before = Shown();
        ticker.repaint();
        const QImage after = Shown();
        if (before.size() != after.size())
            return -1;
        int count = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                count += before.pixel(x, y) != after.pixel(x, y);
        return count;
    }

    // Ticks with no event processed in between, as a busy loop delivers them; returns how
    // many the server scrolled.
    int Ticks(int count)
    {
        int server = 0;
        for (int k = 0; k < count; ++k) {
            ticker.tmr1_Timer(16);
            server += ticker.ServerDrawn();
        }
        return server;
    }

    QTimer* ColorTimer(qint16 slot)
    {
        return ticker.findChild<QTimer*>(QStringLiteral("tmrInterval(%1)").arg(slot));
    }

    Ticker ticker;
};

TEST_F(TickerServerScrollTest, ServerTicksLeaveThePixelsAFullPaintGives)
{
    struct Case
    {
        qint32 direction;
        double speed;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{0, 3}, Case{1, 2}}) {
        ticker.setDirection(c.direction);
        ticker.setSpeed(c.speed);
        QApplication::processEvents();
        // Long enough for items to wrap round, which the toolkit paints, between server ticks.
        EXPECT_GT(Ticks(900), 600) << "direction " << c.direction << " speed " << c.speed;
        EXPECT_EQ(DifferingPixels(), 0) << "direction " << c.direction << " speed " << c.speed;
    }
}

// The server holds the images it scrolls in: the program lets its own copies go, and makes them
// again, showing the same, when the toolkit must paint.
TEST_F(TickerServerScrollTest, ImagesTheServerHoldsAreNotKeptInTheProgram)
{
    // More items than the strip shows, so that each comes in through the uncovered column.
    ticker.setCache(20);
    for (int i = 1; i <= 20; ++i)
        ticker.setCaption(QStringLiteral("headline %1 of the test wire").arg(i));
    QApplication::processEvents();
    ASSERT_GT(ticker.ClientImages(), 0) << "the strip showed no item";
    // Once round the ring.
    EXPECT_GT(Ticks(8000), 7000);
    EXPECT_EQ(ticker.ClientImages(), 0) << "the program kept images the server holds";
    EXPECT_EQ(DifferingPixels(), 0) << "the images made again differ";
    EXPECT_EQ(ticker.ClientImages(), 0) << "the program kept what it painted";
    Ticks(100);
    EXPECT_EQ(DifferingPixels(), 0);
}

TEST_F(TickerServerScrollTest, ChangesDuringServerScrollingShowCorrectly)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"new item", [&] { ticker.setCaption(QStringLiteral("a new headline")); }},
        {"colour change", [&] { QMetaObject::invokeMethod(ColorTimer(5), "timeout"); }},
        {"direction change", [&] { ticker.setDirection(1 - ticker.Direction()); }},
        {"back colour", [&] { ticker.setBackColor(0x00402010); }},
    };
    for (const auto& [name, change] : changes) {
        Ticks(50);
        change();
        // The next ticks come before the toolkit had a chance to paint the change.
        Ticks(40);
        EXPECT_EQ(DifferingPixels(), 0) << name;
        QApplication::processEvents();
        EXPECT_GT(Ticks(40), 30) << name << ": the server took the steady scroll up again";
        EXPECT_EQ(DifferingPixels(), 0) << name;
    }
}

TEST_F(TickerServerScrollTest, CoverAndExposeWhileScrollingRepaintCorrectly)
{
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    cover.setGeometry(ticker.x() + 100, ticker.y() - 10, 80, 60);
    cover.setStyleSheet(QStringLiteral("background: magenta"));
    const auto covered = [&] {
        const QImage shown = Shown();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == qRgb(255, 0, 255))
                    return true;
        return false;
    };
    struct Case
    {
        const char* name;
        int ticksWhileCovered;
    };
    // Uncovering exposes what the toolkit holds of the strip, ticking meanwhile or not.
    for (const Case& c : {Case{"still while covered", 0}, Case{"ticking while covered", 100}}) {
        Ticks(100);
        ASSERT_TRUE(ticker.ServerDrawn()) << c.name;
        cover.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ticker.ServerDrawn(); }, 10000))
            << c.name << ": a covered strip was left to the server";
        EXPECT_EQ(Ticks(c.ticksWhileCovered), 0) << c.name;
        cover.hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !covered(); }, 10000)) << c.name;
        EXPECT_EQ(DifferingPixels(), 0) << c.name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ticker.tmr1_Timer(16);
                return ticker.ServerDrawn();
            },
            10000))
            << c.name << ": the server did not take the strip back";
        Ticks(100);
        EXPECT_EQ(DifferingPixels(), 0) << c.name;
    }
}

} // namespace
