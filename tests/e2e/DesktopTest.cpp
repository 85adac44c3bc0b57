// The real program on the test desktop (Xvfb, openbox, trayer at the bottom), watched and driven
// only through what a user has: the screen, the pointer, the keyboard and the tray.

#include "Desktop.h"
#include "NewsSite.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"
#include "core/Settings.h"
#include "registry/cRegistry.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <csignal>
#include <sys/types.h>

using namespace std::chrono_literals;

namespace {

// The colour of an item that has not yet been shown for a while: 0x0000C0C0 in the system's
// low-byte-red order.
const QRgb kNewItemColour = qRgb(0xC0, 0xC0, 0x00);

// One user and their running program.
struct Session
{
    NewsSite site;
    ZarvaneProfile profile;
    std::unique_ptr<ZarvaneProcess> zarvane;
    quint32 ticker = 0;

    // Seeds the store for the local site and starts the program; the ticker must dock.
    void Start()
    {
        ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
        Restart();
    }

    void Restart()
    {
        zarvane = std::make_unique<ZarvaneProcess>(profile);
        ASSERT_TRUE(zarvane->Start());
        ticker = zarvane->WaitForTickerWindow(20s);
        ASSERT_NE(ticker, 0u) << zarvane->Output().constData();
        ASSERT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(ticker); }, 10s));
    }

    QRect Band() const { return Desktop::Geometry(ticker).value_or(QRect()); }

    void ChooseFromTickerMenu(int entry)
    {
        const QString problem = zarvane->ChooseFromMenuAt(
            QPoint(Band().center().x() + 300, Band().center().y()), entry);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    QPoint TrayIcon()
    {
        quint32 icon = 0;
        Desktop::WaitFor([&] { return (icon = zarvane->TrayIconWindow()) != 0; }, 15s);
        const auto area = icon ? Desktop::Geometry(icon) : std::nullopt;
        return area ? area->center() : QPoint();
    }

    // Waits for the process to end by itself.
    bool ExitWithin(std::chrono::milliseconds limit)
    {
        zarvane->WaitForExit(limit);
        return !zarvane->IsRunning();
    }
};

// Column runs [from, to] of the area that hold the colour; gaps narrower than a word space
// belong to the run.
QList<QPair<int, int>> ColourRuns(const QImage& image, const QRect& area, QRgb colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QList<QPair<int, int>> runs;
    int gap = area.width();
    for (int x = area.left(); x <= area.right(); ++x) {
        bool hit = false;
        for (int y = area.top(); y <= area.bottom() && !hit; ++y)
            hit = (rgb.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        if (!hit) {
            ++gap;
            continue;
        }
        if (gap > 30)
            runs.append({x, x});
        runs.last().second = x;
        gap = 0;
    }
    return runs;
}

quint32 TrayPanel()
{
    return Desktop::ClientOfClass("trayer");
}

// The band that struts of other panels leave: with only trayer at the bottom, its top edge.
int TrayPanelTop()
{
    const auto panel = Desktop::Geometry(TrayPanel());
    return panel ? panel->top() : 1080;
}

class DesktopSession : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
        session = new Session;
        session->site.SetHeadlines({{"Quarterly results beat every forecast of the analysts",
                                     "http://127.0.0.1:9/story/1"}});
        session->Start();
    }

    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }

    void SetUp() override
    {
        // A run in which the program cannot start is a failed run, never a skipped one.
        ASSERT_TRUE(session && session->zarvane && session->zarvane->IsRunning())
            << "the program did not start or has ended";
    }

    static Session* session;
};
Session* DesktopSession::session = nullptr;

TEST_F(DesktopSession, DocksAsAPanelRightAboveTheTray)
{
    Session& s = *session;
    EXPECT_TRUE(Desktop::HasWindowType(s.ticker, "_NET_WM_WINDOW_TYPE_DOCK"));
    EXPECT_EQ(Desktop::CardinalList(s.ticker, "_NET_WM_DESKTOP"), QList<qint64>{0xFFFFFFFFLL});

    const QRect band = s.Band();
    const int panelTop = TrayPanelTop();
    EXPECT_EQ(band.width(), 1920);
    EXPECT_EQ(band.height(), 35);
    EXPECT_EQ(band.bottom() + 1, panelTop) << "the strip sits directly above trayer";
    EXPECT_EQ(Desktop::Strut(s.ticker), QList<qint64>({0, 0, 0, 1080 - band.top()}));
    const QList<qint64> partial = Desktop::CardinalList(s.ticker, "_NET_WM_STRUT_PARTIAL");
    ASSERT_EQ(partial.size(), 12);
    EXPECT_EQ(partial[3], 1080 - band.top());
    EXPECT_EQ(partial[10], 0);
    EXPECT_EQ(partial[11], 1919);

    const auto work = Desktop::WorkArea();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->bottom() + 1, band.top());
}

TEST_F(DesktopSession, AMaximizedWindowEndsAboveTheStrip)
{
    Session& s = *session;
    QProcess other;
    other.start("xmessage",
                {"-geometry", "300x200+100+100", "-name", "zarvane-e2e-other", "other"});
    ASSERT_TRUE(other.waitForStarted());
    quint32 client = 0;
    ASSERT_TRUE(Desktop::WaitFor(
        [&] { return (client = Desktop::ClientOfClass("zarvane-e2e-other")) != 0; }, 10s));
    Desktop::Run("wmctrl", {"-i", "-r", QString("0x%1").arg(client, 0, 16), "-b",
                            "add,maximized_vert,maximized_horz"});
    QRect frame;
    EXPECT_TRUE(Desktop::WaitFor(
        [&] {
            frame = Desktop::Geometry(Desktop::Frame(client)).value_or(QRect());
            return frame.height() > 600;
        },
        10s));
    EXPECT_EQ(frame.bottom() + 1, s.Band().top());
    other.kill();
    other.waitForFinished();
}

TEST_F(DesktopSession, DockingAtTheTopAndBackKeepsItsPlaces)
{
    Session& s = *session;
    const QRect bottom = s.Band();
    const QList<qint64> bottomStrut = Desktop::Strut(s.ticker);

    s.ChooseFromTickerMenu(Dock);
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.Band().top() == 0; }, 10s))
        << "at " << s.Band().top();
    EXPECT_EQ(Desktop::Strut(s.ticker), QList<qint64>({0, 0, 35, 0}));
    const auto work = Desktop::WorkArea();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->top(), 35);
    EXPECT_EQ(work->bottom() + 1, TrayPanelTop()) << "the bottom band is given back";

    s.ChooseFromTickerMenu(Dock);
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.Band() == bottom; }, 10s))
        << "at " << s.Band().top();
    EXPECT_EQ(Desktop::Strut(s.ticker), bottomStrut);

    // Once more: each docking reads the free area without its own band.
    s.ChooseFromTickerMenu(Dock);
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.Band().top() == 0; }, 10s));
    s.ChooseFromTickerMenu(Dock);
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.Band() == bottom; }, 10s))
        << "at " << s.Band().top();
    EXPECT_EQ(Desktop::Strut(s.ticker), bottomStrut);
}

TEST_F(DesktopSession, HeadlinesShowInTheNewItemColourAndOpenTheirLink)
{
    Session& s = *session;
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s))
        << "the news page was never asked for";

    EXPECT_TRUE(Desktop::WaitFor(
        [&] { return Desktop::CountPixels(Desktop::Screenshot(), s.Band(), kNewItemColour) > 0; },
        15s))
        << "no new-item colour in the band";

    // Paused, the items stay where the screenshot shows them. A click in the middle of each
    // coloured run lands on an item; only the headline has a link. The headline may be out of
    // the strip at that moment: then the ticker runs on a little and the user tries again.
    for (int attempt = 0; attempt < 5 && s.profile.OpenedLinks().isEmpty(); ++attempt) {
        s.ChooseFromTickerMenu(StartStop);
        const QRect band = s.Band();
        for (const auto& [from, to] : ColourRuns(Desktop::Screenshot(), band, kNewItemColour))
            Desktop::Click((from + to) / 2, band.center().y());
        Desktop::WaitFor([&] { return !s.profile.OpenedLinks().isEmpty(); }, 3s);
        s.ChooseFromTickerMenu(StartStop);
        if (s.profile.OpenedLinks().isEmpty())
            Desktop::WaitFor([] { return false; }, 2s);
    }
    ASSERT_FALSE(s.profile.OpenedLinks().isEmpty()) << "no click opened the headline's link";
    for (const QString& link : s.profile.OpenedLinks())
        EXPECT_EQ(link, "http://127.0.0.1:9/story/1");
}

// The strip's process maps no network module of Qt's, nor what one brings (libproxy, GIO, the
// network-information plugins), also once it has shown its strip and asked for its news.
TEST_F(DesktopSession, TheRunningProgramMapsNoNetworkModule)
{
    Session& s = *session;
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s))
        << "the news page was never asked for";
    QFile maps(QStringLiteral("/proc/%1/maps").arg(s.zarvane->Pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly)) << maps.errorString().toStdString();
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "not the program's maps";
    for (const char* unwanted : {"libQt6Network", "libproxy", "libgio-2", "/networkinformation/"})
        EXPECT_FALSE(mapped.contains(unwanted)) << unwanted << " is mapped";
}

// The work area reaches the tray panel again: no band of the strip's is left reserved.
bool TheBandIsFreed()
{
    return Desktop::WaitFor(
        [] {
            const auto work = Desktop::WorkArea();
            return work && work->top() == 0 && work->bottom() + 1 == TrayPanelTop();
        },
        10s);
}

TEST_F(DesktopSession, HidingUnmapsAndTheTrayIconShowsItAgain)
{
    Session& s = *session;
    const QRect band = s.Band();
    const QPoint icon = s.TrayIcon();
    ASSERT_FALSE(icon.isNull()) << "trayer never embedded the icon";

    s.ChooseFromTickerMenu(ShowHide);
    ASSERT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(s.ticker); }, 10s));
    EXPECT_TRUE(TheBandIsFreed()) << "a hidden strip keeps no band";

    Desktop::Click(icon.x(), icon.y(), 1);
    ASSERT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(s.ticker); }, 10s));
    EXPECT_TRUE(Desktop::WaitFor([&] { return s.Band() == band; }, 10s));
    EXPECT_TRUE(Desktop::WaitFor(
        [&] {
            const auto work = Desktop::WorkArea();
            return work && work->bottom() + 1 == band.top();
        },
        10s));
}

TEST_F(DesktopSession, TrayIconRightClickOpensTheMenu)
{
    Session& s = *session;
    const QPoint icon = s.TrayIcon();
    ASSERT_FALSE(icon.isNull()) << "trayer never embedded the icon";
    Desktop::Click(icon.x(), icon.y(), 3);
    quint32 menu = 0;
    ASSERT_TRUE(Desktop::WaitFor([&] { return (menu = s.zarvane->OpenMenu()) != 0; }, 10s));
    Desktop::Key("Escape");
    EXPECT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(menu); }, 10s));
    EXPECT_TRUE(Desktop::IsViewable(s.ticker));
}

// The ended program left no band behind and saved what the update gave it; a new start reads
// its sources from the store alone.
void ExpectOrderlyEnd(Session& s)
{
    EXPECT_TRUE(TheBandIsFreed()) << "the band stayed reserved";
    QByteArray stored;
    s.profile.Settings({"list"}, &stored);
    EXPECT_TRUE(stored.contains(s.site.Url("/news"))) << stored.constData();

    s.site.SetUpdateFile("");
    const int pagesBefore = s.site.CountRequests("/news");
    s.Restart();
    EXPECT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > pagesBefore; }, 30s))
        << "the next start did not read the stored source";
}

// Last in the session: it ends the shared program.
TEST_F(DesktopSession, ExitFromTheMenuEndsAtOnce)
{
    Session& s = *session;
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s));
    s.ChooseFromTickerMenu(Exit);
    EXPECT_TRUE(s.ExitWithin(2s)) << "still running 2 s after Exit";
    ExpectOrderlyEnd(s);
}

// A delivery larger than the ring overwrites items that are on screen; whatever it holds, the
// strip keeps showing headlines. Under Direction 1 the first such delivery is enough.
TEST(DesktopStrip, ADeliveryLargerThanTheRingNeverBlanksTheStrip)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    const QRgb kNormalItemColour = qRgb(0x00, 0xC0, 0x00);
    Session s;
    QList<NewsSite::Headline> headlines;
    for (int k = 25; k >= 1; --k)
        headlines.append({"Headline " + QByteArray::number(k) + ' ' +
                              QByteArray(k % 3 == 0   ? 60
                                         : k % 3 == 1 ? 2
                                                      : 25,
                                         '*'),
                          "http://127.0.0.1:9/story/" + QByteArray::number(k)});
    s.site.SetHeadlines(headlines);
    s.site.HoldPages(true);
    s.Start();
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s));
    s.ChooseFromTickerMenu(Direction);
    s.site.HoldPages(false);

    const auto shown = [&] {
        const QImage screen = Desktop::Screenshot();
        return Desktop::CountPixels(screen, s.Band(), kNewItemColour) +
               Desktop::CountPixels(screen, s.Band(), kNormalItemColour);
    };
    ASSERT_TRUE(Desktop::WaitFor([&] { return shown() > 0; }, 15s)) << "no headline appeared";
    int samples = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_GT(shown(), 0) << "the strip was blank at sample " << samples;
        ++samples;
    }
}

// The program's message boxes on screen (its splash carries the same title, but is no dialog).
QList<quint32> Boxes(Session& s)
{
    QList<quint32> boxes;
    for (quint32 window : Desktop::WindowsTitled(s.zarvane->Pid(), "Zarvane"))
        if (Desktop::HasWindowType(window, "_NET_WM_WINDOW_TYPE_DIALOG"))
            boxes << window;
    return boxes;
}

bool BoxOpen(Session& s)
{
    return Desktop::WaitFor([&] { return !Boxes(s).isEmpty(); }, 30s);
}

// An update message of one megabyte-long word: the message window opens and the strip goes on
// scrolling all the while, each frame changing within a second.
TEST(DesktopStrip, AMegabyteWordInAMessageNeverStopsTheStrip)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    Session s;
    s.site.SetHeadlines(
        {{"Quarterly results beat every forecast of the analysts", "http://127.0.0.1:9/story/1"}});
    s.site.SetUpdateFile(s.site.UpdateFile() + "[message]\r\n" + QByteArray(1 << 20, 'w') +
                         "\r\n[end]\r\n");
    s.Start();
    ASSERT_TRUE(BoxOpen(s)) << "the message window did not open";
    QImage before = Desktop::Screenshot().copy(s.Band());
    for (int frame = 0; frame < 5; ++frame) {
        QImage now;
        ASSERT_TRUE(Desktop::WaitFor(
            [&] { return (now = Desktop::Screenshot().copy(s.Band())) != before; }, 1s))
            << "the strip stood still for a second at frame " << frame;
        before = now;
    }
}

// A store written by another hand with values the settings tool refuses: the program reads each
// as its default, says so once on stderr, and runs.
TEST(DesktopStore, ValuesTheProgramCannotReadAreNamedOnceAndTheStripRuns)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    Session s;
    s.site.SetHeadlines(
        {{"Quarterly results beat every forecast of the analysts", "http://127.0.0.1:9/story/1"}});
    ASSERT_TRUE(s.profile.Seed({{"UpdateSite", QString::fromLatin1(s.site.UpdateSite())}}));
    QByteArray flags = s.profile.Stored("Flags");
    ASSERT_EQ(flags.size(), 50) << flags.constData();
    flags.replace(1, 4, "0000").replace(5, 1, "x");
    const QList<QPair<QByteArray, QByteArray>> planted = {
        {"Flags", flags}, {"UseProxy", "yes"}, {"ProxyPort", "99999"}, {"TickerSpeed", "40"}};
    {
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(s.profile.Root() + "/config"));
        for (const auto& [name, text] : planted) {
            cRegistry registry = OpenSettingsKey();
            registry.setValueKey(name);
            if (IsScrambledValue(name))
                registry.setKeyValue(ScrambleKey());
            registry.setValue(text);
        }
        qputenv("XDG_CONFIG_HOME", previous);
    }
    s.Restart();
    ASSERT_TRUE(Desktop::WaitFor(
        [&] {
            return Desktop::CountPixels(Desktop::Screenshot(), s.Band(), kNewItemColour) > 0 ||
                   !s.zarvane->IsRunning();
        },
        30s))
        << "no headline on the strip";
    ASSERT_TRUE(s.zarvane->IsRunning()) << s.zarvane->Output().constData();
    EXPECT_TRUE(Boxes(s).isEmpty()) << "a message box is open";
    // The lines come before the strip shows; the pipe may hand them over later.
    Desktop::WaitFor([&] { return s.zarvane->Output().contains("TickerSpeed"); }, 10s);
    const QString output = QString::fromUtf8(s.zarvane->Output());
    for (const char* named :
         {"positions 2-3", "positions 4-5", "position 6", "UseProxy", "ProxyPort", "TickerSpeed"})
        EXPECT_EQ(output.count(QLatin1String(named)), 1) << named << "\n" << output.toStdString();
}

// SIGTERM while the program waits in a nested loop: the loop ends, and the program after it, in
// order, with its settings saved.
TEST(DesktopSignals, TerminationDuringANestedLoopEndsTheProgramInOrder)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    const struct
    {
        const char* name;
        std::function<bool(Session&)> enter;
    } cases[] = {
        {"the layout message box",
         [](Session& s) {
             s.site.SetLayoutChanged(true);
             s.Start();
             return !::testing::Test::HasFatalFailure() &&
                    Desktop::WaitFor(
                        [&] {
                            return s.zarvane->Output().contains(
                                "Web layout has changed for this news Source");
                        },
                        30s) &&
                    BoxOpen(s);
         }},
        {"the popup menu",
         [](Session& s) {
             s.Start();
             if (::testing::Test::HasFatalFailure())
                 return false;
             const QRect band = s.Band();
             Desktop::MoveMouse(960, 500);
             Desktop::Click(band.center().x() + 300, band.center().y(), 3);
             return Desktop::WaitFor([&] { return s.zarvane->OpenMenu() != 0; }, 10s);
         }},
        {"a news transfer",
         [](Session& s) {
             s.site.HoldPages(true);
             s.Start();
             return !::testing::Test::HasFatalFailure() &&
                    Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.site.SetHeadlines({{"Bond yields fall for a third day", "http://127.0.0.1:9/story/3"}});
        ASSERT_TRUE(c.enter(s)) << "the program never got there";
        ASSERT_EQ(::kill(pid_t(s.zarvane->Pid()), SIGTERM), 0);
        EXPECT_TRUE(s.ExitWithin(15s)) << "still running after SIGTERM";
        s.site.HoldPages(false);
        if (s.zarvane->IsRunning())
            continue;
        EXPECT_TRUE(s.zarvane->ExitedNormally()) << "crashed\n" << s.zarvane->Output().constData();
        EXPECT_EQ(s.zarvane->ExitCode(), 0) << s.zarvane->Output().constData();
        QByteArray stored;
        s.profile.Settings({"list"}, &stored);
        EXPECT_TRUE(stored.contains(s.site.Url("/news"))) << stored.constData();
    }
}

// Another process holds the store's write lock, so every save fails. The menu's Exit says so and
// the program goes on, and a later Exit tries again; SIGTERM tries too, says so on stderr and
// ends the program with status 1.
TEST(DesktopExit, AFailedSaveLeavesExitUsableAndATerminationEndsWithAnError)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    Session s;
    s.site.SetHeadlines({{"Copper climbs on supply worries", "http://127.0.0.1:9/story/4"}});
    s.Start();
    ASSERT_TRUE(Desktop::WaitFor([&] { return s.site.CountRequests("/news") > 0; }, 30s));

    QProcess holder;
    holder.start("sqlite3", {s.profile.Root() + "/config/zarvane/store.db"});
    ASSERT_TRUE(holder.waitForStarted()) << "sqlite3 did not start";
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    ASSERT_TRUE(Desktop::WaitFor(
        [&] {
            holder.waitForReadyRead(100);
            return holder.peek(64).contains("held");
        },
        10s))
        << holder.readAllStandardError().constData();

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        s.ChooseFromTickerMenu(Exit);
        ASSERT_TRUE(BoxOpen(s)) << "no box told of the failed save\n"
                                << s.zarvane->Output().constData();
        const quint32 box = Boxes(s).last();
        Desktop::Run("xdotool", {"windowactivate", "--sync", QString::number(box)});
        Desktop::Key("Return");
        ASSERT_TRUE(Desktop::WaitFor([&] { return Boxes(s).isEmpty(); }, 10s));
        EXPECT_TRUE(s.zarvane->IsRunning());
    }

    ASSERT_EQ(::kill(pid_t(s.zarvane->Pid()), SIGTERM), 0);
    ASSERT_TRUE(s.ExitWithin(30s)) << "SIGTERM did not end the program";
    EXPECT_TRUE(s.zarvane->ExitedNormally());
    EXPECT_EQ(s.zarvane->ExitCode(), 1);
    EXPECT_TRUE(s.zarvane->Output().contains("Zarvane: the settings were not saved"))
        << s.zarvane->Output().constData();
    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    holder.waitForFinished();
}

// Sent to the strip, and asked of openbox, which passes no close on to a dock window.
TEST(DesktopClose, CloseRequestFromTheWindowManagerEndsTheSameWay)
{
    ASSERT_NE(TrayPanel(), 0u) << "the test desktop needs trayer docked at the bottom";
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        // Once running, and while the start still waits for the update file with the strip
        // already up.
        for (const bool starting : {false, true}) {
            SCOPED_TRACE(starting ? "while starting" : "running");
            Session s;
            s.site.SetHeadlines(
                {{"Merger talks end without a deal", "http://127.0.0.1:9/story/2"}});
            s.site.HoldUpdate(starting);
            s.Start();
            ASSERT_TRUE(Desktop::WaitFor(
                [&] { return s.site.CountRequests(starting ? "/update.asp" : "/news") > 0; }, 30s));
            ASSERT_TRUE(Desktop::Close(s.ticker, way)) << "the X server refused the request";
            ASSERT_TRUE(s.ExitWithin(15s)) << "still running after the close request\n"
                                           << s.zarvane->Output().constData();
            s.site.HoldUpdate(false);
            EXPECT_TRUE(s.zarvane->ExitedNormally());
            EXPECT_EQ(s.zarvane->ExitCode(), 0) << s.zarvane->Output().constData();
            if (!starting)
                ExpectOrderlyEnd(s);
            else
                EXPECT_TRUE(TheBandIsFreed()) << "the band stayed reserved";
        }
    }
}

TEST(DesktopLanguage, TheProgramSpeaksTheSessionsLanguageAndCIsTheOriginal)
{
    // The first caption says whether the program is reading news or waiting for a connection.
    const struct
    {
        const char* lang;
        QStringList shown;
        QStringList absent;
    } cases[] = {
        {"de_DE.UTF-8",
         {"Wird aus dem Internet geladen", "Warten auf die Internetverbindung"},
         {"Downloading from internet", "Waiting for internet connection"}},
        {"C",
         {"Downloading from internet", "Waiting for internet connection"},
         {"Wird aus dem Internet geladen", "Warten auf die Internetverbindung"}},
    };
    for (const auto& c : cases) {
        NewsSite site;
        ZarvaneProfile profile;
        profile.Language = QString::fromLatin1(c.lang);
        ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
        qputenv("QT_LOGGING_RULES", "zarvane.ticker.debug=true");
        ZarvaneProcess zarvane(profile);
        const bool started = zarvane.Start();
        qunsetenv("QT_LOGGING_RULES");
        ASSERT_TRUE(started) << c.lang;
        const auto captioned = [&] {
            const QString output = QString::fromUtf8(zarvane.Output());
            return std::any_of(c.shown.begin(), c.shown.end(),
                               [&](const QString& text) { return output.contains(text); });
        };
        EXPECT_TRUE(Desktop::WaitFor(captioned, 20s)) << c.lang << "\n"
                                                      << zarvane.Output().constData();
        for (const QString& text : c.absent)
            EXPECT_FALSE(QString::fromUtf8(zarvane.Output()).contains(text)) << c.lang;
    }
}

// A right click on an item's picture opens nothing (only the text and the background raise the
// press): the menu is still reached from such a point.
TEST(DesktopMenu, IsReachedAlsoFromAPointOnAnItemsPicture)
{
    Session s;
    s.site.SetHeadlines(
        {{"Quarterly results beat every forecast of the analysts", "http://127.0.0.1:9/story/1"}});
    s.Start();
    const QRect band = s.Band();
    // The headline's picture and text both hold the new-item colour: its run starts at the picture.
    QList<QPair<int, int>> runs;
    ASSERT_TRUE(Desktop::WaitFor(
        [&] {
            runs = ColourRuns(Desktop::Screenshot(), band, kNewItemColour);
            return !runs.isEmpty() && runs.first().first > 100 &&
                   runs.first().second - runs.first().first > 150;
        },
        40s))
        << "the headline never came fully into the strip";
    // Stopped from the keyboard, the strip stays still while the pointer comes and goes.
    Desktop::Click(band.left() + 2, band.center().y());
    Desktop::Key("space");
    QList<QPair<int, int>> before;
    ASSERT_TRUE(Desktop::WaitFor(
        [&] {
            before = runs;
            runs = ColourRuns(Desktop::Screenshot(), band, kNewItemColour);
            return !runs.isEmpty() && runs == before;
        },
        10s))
        << "the strip did not stop";
    const QString problem = s.zarvane->ChooseFromMenuAt(
        QPoint(runs.first().first + kPictureWidth / 2, band.center().y()), StartStop);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

} // namespace
