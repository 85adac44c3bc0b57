#include "shell/frmTicker.h"

#include "ShellFixture.h"
#include "core/Closing.h"
#include "platform/MessageBox.h"
#include "shell/DockLayout.h"
#include "ticker/Ticker.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class TickerWindow : public ::testing::Test
{
  protected:
    void TearDown() override { setClosing(false); }
    Settings settings;
};

TEST_F(TickerWindow, StartsDockedAtTheBottomAsWideAsTheScreen)
{
    frmTicker window(settings);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.DockEdge(), DockBottom);
    EXPECT_EQ(window.width(), screen.width());
    EXPECT_EQ(window.height(), frmTicker::HeightTwips / window.TwipsPerPixelY());
    EXPECT_EQ(window.geometry().bottom(), screen.bottom());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Ticker1().geometry(), window.rect());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The control takes its picture's height at the first headline; the rows of the window below it
// are the strip's background, whatever colour that is, and never the window's grey.
TEST_F(TickerWindow, OneColourEdgeToEdge)
{
    for (const QByteArray& back : {QByteArray(), QByteArray("#203040")}) {
        settings.Preferences.BackgroundColor = back;
        frmTicker window(settings);
        window.Ticker1().setCaption(QStringLiteral("FIRST"));
        const QImage strip = window.grab().toImage();
        const QColor expected = back.isEmpty() ? QColor(Qt::black) : QColor(back.constData());
        ASSERT_LT(window.Ticker1().height(), window.height()) << "the control fills the window";
        for (int y = window.Ticker1().height(); y < strip.height(); ++y)
            for (int x : {0, strip.width() / 2, strip.width() - 1})
                EXPECT_EQ(strip.pixelColor(x, y), expected) << x << "," << y;
    }
}

// The default font keeps the design height; a large one makes the strip as tall as its line
// and a margin, and its text touches neither edge.
TEST_F(TickerWindow, TheHeightFollowsTheFont)
{
    frmTicker window(settings);
    EXPECT_EQ(window.height(), frmTicker::HeightTwips / window.TwipsPerPixelY());
    const QFont large(QStringLiteral("DejaVu Sans"), 28, QFont::Bold);
    settings.Preferences.TickerFont = large.toString().toUtf8();
    settings.Preferences.TextColor = settings.Preferences.NewColor = "#ffffff";
    window.ApplyPreferences();
    Ticker& strip = window.Ticker1();
    strip.setCaption(QStringLiteral("HIGH AND LOW: gypsy jQ"));
    strip.MoveByHand(-400);
    EXPECT_GE(window.height(), QFontMetrics(large).height() + 8);
    EXPECT_EQ(strip.geometry(), window.rect()); // the control fills the taller strip
    const QImage image = window.grab().toImage();
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 40; x < image.width(); ++x)
            if (image.pixelColor(x, y) == Qt::white) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "no text drawn";
    EXPECT_GE(top, 2) << "the text touches the top edge";
    EXPECT_LE(bottom, image.height() - 3) << "the text touches the bottom edge";

    settings.Preferences.TickerFont.clear();
    window.ApplyPreferences();
    EXPECT_EQ(window.height(), frmTicker::HeightTwips / window.TwipsPerPixelY());
}

TEST_F(TickerWindow, StartsHiddenWhenTheSettingsSaySo)
{
    settings.TickerVisible = false;
    frmTicker window(settings);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.DockEdge(), DockBottom);
}

TEST_F(TickerWindow, AClickOpensOnlyWebLinks)
{
    frmTicker window(settings);
    UrlRecorder recorder;
    const struct
    {
        const char* tag;
        bool opened;
    } cases[] = {
        {"https://news.example.com/story/1", true},
        {"http://news.example.com/story/2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://bank.example.com@127.0.0.1/login", false},
        {"", false},
    };
    for (const auto& c : cases) {
        recorder.Opened.clear();
        window.Ticker1().setTag(QString::fromLatin1(c.tag));
        emit window.Ticker1().Click();
        EXPECT_EQ(recorder.Opened.size(), c.opened ? 1 : 0) << c.tag;
    }
}

// A link dragged from a browser onto the strip is handed on to be added as a feed.
TEST_F(TickerWindow, ADroppedWebLinkIsOfferedAsAFeed)
{
    frmTicker window(settings);
    QSignalSpy dropped(&window, &frmTicker::FeedLinkDropped);
    QMimeData file;
    file.setUrls({QUrl(QStringLiteral("file:///etc/passwd"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QMimeData link;
    link.setText(QStringLiteral(" https://news.example/feed.xml "));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &link, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &link, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &drop);
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0][0].toString(), "https://news.example/feed.xml");
}

TEST_F(TickerWindow, ADropFloatsOrDocksByItsHeight)
{
    frmTicker window(settings);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto drag = [&](QPoint from, QPoint to) {
        QCursor::setPos(from);
        emit window.Ticker1().MouseDown(1, 0, 0, 0);
        QCursor::setPos(to);
        emit window.Ticker1().MouseUp(1, 0, 0, 0);
    };
    const int x = screen.center().x();

    // Five pixels is still a click: nothing moves.
    const QRect docked = window.geometry();
    drag({x, screen.bottom() - 10}, {x + 5, screen.bottom() - 15});
    EXPECT_EQ(window.DockEdge(), DockBottom);
    EXPECT_EQ(window.geometry(), docked);

    // Six pixels in the middle of the screen floats at the drop height.
    drag({x, screen.center().y()}, {x, screen.center().y() + 6});
    EXPECT_EQ(window.DockEdge(), DockFloating);
    EXPECT_EQ(window.y(), screen.center().y() + 6);
    EXPECT_TRUE(window.isVisible());

    drag({x, screen.center().y()}, {x, screen.top() + 5});
    EXPECT_EQ(window.DockEdge(), DockTop);
    EXPECT_EQ(window.y(), screen.top());

    drag({x, screen.top() + 10}, {x, screen.bottom() - 20});
    EXPECT_EQ(window.DockEdge(), DockBottom);
    EXPECT_EQ(window.geometry(), docked);
}

TEST_F(TickerWindow, ARightClickNeverStartsADragAndADragOpensNoLink)
{
    frmTicker window(settings);
    UrlRecorder recorder;
    window.Ticker1().setTag(QStringLiteral("https://news.example.com/x"));
    const QRect docked = window.geometry();
    // The right button's release after a menu (dismissed at once here) is no drop.
    QCursor::setPos(QPoint(300, 200));
    emit window.Ticker1().MouseUp(2, 0, 0, 0);
    EXPECT_EQ(window.geometry(), docked);
    EXPECT_EQ(window.DockEdge(), DockBottom);

    QCursor::setPos(QPoint(300, 1000));
    emit window.Ticker1().MouseDown(1, 0, 0, 0);
    QCursor::setPos(QPoint(300, 500));
    emit window.Ticker1().MouseUp(1, 0, 0, 0);
    emit window.Ticker1().Click();
    EXPECT_TRUE(recorder.Opened.isEmpty());
    EXPECT_EQ(window.DockEdge(), DockFloating);
    // Once the drop is handled, a plain click opens the link again.
    WaitFor([] { return false; }, 50);
    emit window.Ticker1().Click();
    EXPECT_EQ(recorder.Opened.size(), 1);
}

TEST_F(TickerWindow, ACloseRequestFromOutsideAsksToExitAndKeepsTheWindow)
{
    frmTicker window(settings);
    QSignalSpy exit(&window, &frmTicker::ExitRequested);
    window.Ticker1().StartText();
    EXPECT_FALSE(window.close());
    EXPECT_EQ(exit.count(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.Ticker1().Moving());

    // While the program shuts down, closing is the shutdown's own and goes through.
    setClosing(true);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(exit.count(), 1);
}

} // namespace
