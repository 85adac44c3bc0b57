#include "ShellFixture.h"
#include "common/XDesktop.h"
#include "core/Closing.h"
#include "platform/LinkOpener.h"
#include "shell/PopupMenu.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The strip on the test desktop, with real pointer events from the X server.
class StripX11 : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs the test desktop (DISPLAY)";
        window = std::make_unique<frmTicker>(settings);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Ticker& strip = window->Ticker1();
        for (int k = 1; k <= 3; ++k) {
            strip.setCaption(QStringLiteral("HEADLINE %1").arg(k));
            strip.SetTag(QStringLiteral("https://news.example.com/%1").arg(k));
        }
        strip.MoveByHand(-600); // half way across
        slot = strip.Engine().LastSlot();
    }
    void TearDown() override
    {
        setClosing(true);
        window.reset();
        setClosing(false);
    }

    qint32 Left() const { return window->Ticker1().Engine().SlotItem(slot).Shown.IconLeft; }
    QPoint OnStrip() const
    {
        return window->Ticker1().mapToGlobal(window->Ticker1().rect().center());
    }
    QPoint Away() const { return window->mapToGlobal(QPoint(window->width() / 2, -200)); }
    // Moves the pointer and waits until the strip has seen it come or go.
    bool PointerTo(QPoint at, bool over)
    {
        QCursor::setPos(at);
        return WaitFor([&] { return window->Ticker1().underMouse() == over; });
    }
    // Whether the headline stays where it is while the event loop runs a while.
    bool StaysStill()
    {
        const qint32 before = Left();
        WaitFor([] { return false; }, 400);
        return Left() == before;
    }
    bool MovesOn()
    {
        const qint32 before = Left();
        return WaitFor([&] { return Left() != before; });
    }

    Settings settings;
    std::unique_ptr<frmTicker> window;
    qint16 slot = 0;
};

TEST_F(StripX11, ThePointerHoldsTheStripAndLeavingLetsItGo)
{
    Ticker& strip = window->Ticker1();
    ASSERT_TRUE(PointerTo(Away(), false));
    strip.StartText();
    EXPECT_TRUE(MovesOn());

    ASSERT_TRUE(PointerTo(OnStrip(), true));
    EXPECT_TRUE(strip.Held());
    WaitFor([] { return false; }, 50); // a tick already on its way
    EXPECT_TRUE(StaysStill());
    EXPECT_TRUE(strip.Moving()); // the menu still offers to pause it

    ASSERT_TRUE(PointerTo(Away(), false));
    EXPECT_FALSE(strip.Held());
    EXPECT_TRUE(MovesOn());

    // Paused from the menu under the pointer, it stays paused when the pointer leaves.
    ASSERT_TRUE(PointerTo(OnStrip(), true));
    RunPopupCommand(*window, CmdStartStop);
    EXPECT_FALSE(strip.Moving());
    ASSERT_TRUE(PointerTo(Away(), false));
    EXPECT_TRUE(StaysStill());
    EXPECT_FALSE(strip.Moving());

    // Without the preference the pointer holds nothing.
    settings.Preferences.PauseOnHover = false;
    window->ApplyPreferences();
    strip.StartText();
    ASSERT_TRUE(PointerTo(OnStrip(), true));
    EXPECT_TRUE(MovesOn());
}

TEST_F(StripX11, ScreenReadersSeeTheHeadlinesInViewAndCanOpenThem)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath("opened");
    QFile stub(bin.filePath("xdg-open"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.toUtf8() + "'\n");
    stub.close();
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    // Links open through the program's own handler, as in the program: Qt's fallback looks
    // xdg-open up once a process and keeps the stub of a test that has gone.
    LinkOpener links;

    Ticker& strip = window->Ticker1();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Zarvane news ticker"));
    const std::vector<qint16> visible = strip.Engine().VisibleSlots();
    ASSERT_GE(visible.size(), 1u);
    ASSERT_EQ(list->childCount(), int(visible.size()));
    for (size_t k = 0; k < visible.size(); ++k) {
        QAccessibleInterface* item = list->child(int(k));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), strip.Engine().SlotItem(visible[k]).Text);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), int(k));
        EXPECT_EQ(item, list->child(int(k))); // one interface a headline
        EXPECT_TRUE(strip.rect().intersects(
            QRect(strip.mapFromGlobal(item->rect().topLeft()), item->rect().size())));
    }
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first->actionInterface(), nullptr);
    EXPECT_EQ(first->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    QFile opened(log);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.exists() && opened.size() > 0; }, 20000));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll().trimmed()),
              strip.Engine().SlotItem(visible[0]).Link);
    qputenv("PATH", path);
}

// Also when the window manager activates the strip itself at the press (openbox's click to
// focus), before the click reaches the strip.
TEST_F(StripX11, AClickGivesTheStripTheKeyboardAndEscapeGivesItBack)
{
    XDesktop x;
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setGeometry(300, 200, 400, 300);
    other.show();
    xcb_connection_t* own =
        qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    enum { Clicked, StripActivatedFirst };
    for (const int way : {Clicked, StripActivatedFirst}) {
        SCOPED_TRACE(way);
        other.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }, 10000))
            << "the window manager did not activate an ordinary window";
        // The window manager names the active window on the root only after the focus moved,
        // and the strip learns of it from the notice of that change: a click sent before the
        // strip has handled it comes sooner than any user's.
        ASSERT_TRUE(WaitFor(
            [&] {
                return x.Property(x.Root(), "_NET_ACTIVE_WINDOW") ==
                       std::vector<uint32_t>{uint32_t(other.winId())};
            },
            10000));
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        QCoreApplication::processEvents();
        if (way == StripActivatedFirst) {
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                               QString::number(window->winId())});
            ASSERT_TRUE(
                WaitFor([&] { return QApplication::activeWindow() == window.get(); }, 10000))
                << "the window manager did not activate the strip";
        }

        Ticker& strip = window->Ticker1();
        // Right of the headlines, which sit half way across: a click there opens nothing. Not
        // where the last one was, which would make a double click.
        const int right = strip.width() - 5 - 60 * way;
        const QPoint at = strip.mapToGlobal(QPoint(right, strip.height() / 2));
        QSignalSpy pressed(&strip, &Ticker::MouseDown);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()),
                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(WaitFor([&] { return pressed.count() == 1 && strip.hasFocus(); }, 10000))
            << "active: " << (QApplication::activeWindow() ? "ours" : "none");
        const bool moving = strip.Moving();
        QTest::keyClick(&strip, Qt::Key_Space);
        EXPECT_NE(strip.Moving(), moving);

        QTest::keyClick(&strip, Qt::Key_Escape);
        EXPECT_FALSE(strip.hasFocus());
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }, 10000))
            << "the keyboard did not go back to the window that had it";
    }
}

QList<QAccessible::Event>* announced = nullptr;

TEST_F(StripX11, ANewHeadlineIsAnnouncedToScreenReaders)
{
    // A screen reader turns the desktop's accessibility on; Qt's bridge then joins.
    QDBusMessage enable = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(enable, QDBus::Block, 20000);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage)
        << "needs a session bus that starts org.a11y.Bus: " << reply.errorMessage().toStdString();
    QAccessible::isActive(); // creates the bridge
    ASSERT_TRUE(WaitFor([] { return QAccessible::isActive(); }, 20000));
    QList<QAccessible::Event> events;
    announced = &events;
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->object() == qobject_cast<Ticker*>(event->object()) && event->object())
            announced->append(event->type());
    });
    window->Ticker1().setCaption(QStringLiteral("BREAKING"));
    QAccessible::installUpdateHandler(nullptr);
    announced = nullptr;
    EXPECT_TRUE(events.contains(QAccessible::ObjectReorder));
}

} // namespace
