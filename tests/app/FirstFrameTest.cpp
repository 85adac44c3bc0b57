#include "app/FirstFrame.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

TEST(FirstFrameTest, WorkWaitsForTheFirstPaintOfAShownWidget)
{
    QWidget window;
    window.resize(200, 30);
    window.show();
    int runs = 0;
    QObject owner;
    new FirstFrame(
        window, [&] { ++runs; }, &owner);
    EXPECT_EQ(runs, 0) << "the work ran before the frame";
    window.repaint();
    EXPECT_EQ(runs, 0) << "the work ran inside the paint";
    ASSERT_TRUE(WaitFor([&] { return runs == 1; }));
    window.repaint();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1) << "the work ran again";
}

TEST(FirstFrameTest, AWidgetNotOnScreenLetsTheEventLoopRunTheWork)
{
    QWidget hidden;
    int runs = 0;
    QObject owner;
    new FirstFrame(
        hidden, [&] { ++runs; }, &owner);
    EXPECT_EQ(runs, 0);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrameTest, WorkGoesWithItsOwner)
{
    QWidget hidden;
    int runs = 0;
    {
        QObject owner;
        new FirstFrame(
            hidden, [&] { ++runs; }, &owner);
    }
    QApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
