// A user's run of the real program on the test desktop, against the real zarvane-server and its
// demo newswire: what appears in the strip, which message boxes come up, what the server sees.

#include "UserSession.h"

#include "Desktop.h"
#include "common/Tinyproxy.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// The program's minute, shortened through its test hooks: periods of whole minutes pass in
// seconds. The first news cycle comes 5 s after the update whatever the minute.
constexpr auto kMinute = 3s;
constexpr auto kFirstCycle = 20s;
constexpr auto kNextCycle = kFirstCycle + kMinute;

class UserJourney : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(session.Server.port(), 0) << session.Server.firstLine().constData();
    }

    // Starts the program on seeded settings, with a news period in minutes (one is the
    // shortest there is) of the given length, and waits for its strip. Its controls answer to
    // their names.
    void StartProgram(const QList<QPair<QString, QString>>& values = {},
                      const QByteArray& minutes = "01", std::chrono::milliseconds minute = kMinute)
    {
        session.Profile.SetVariable("ZARVANE_TEST_HOOKS", "1");
        session.Profile.SetVariable("ZARVANE_TEST_MINUTE_MS", QString::number(minute.count()));
        ASSERT_TRUE(session.Seed(values));
        ASSERT_TRUE(session.SetFlagsField(2, minutes));
        ASSERT_TRUE(session.Start());
        ASSERT_NE(session.Program->WaitForTickerWindow(15s), 0u)
            << session.Program->Output().constData();
    }

    bool WaitForListingRequests(int count, std::chrono::milliseconds timeout)
    {
        return Desktop::WaitFor([&] { return session.CountDemoRequests("/demo/news") >= count; },
                                timeout);
    }

    // Waits with the test's events running, so the program's output keeps being read.
    static void Pause(std::chrono::milliseconds time)
    {
        Desktop::WaitFor([] { return false; }, time);
    }

    // Captions the ticker took, counted once the running cycle has handed over all it found.
    int SettledCaptions()
    {
        int count = session.CountOutput("Caption");
        for (int last = -1; count != last; count = session.CountOutput("Caption")) {
            last = count;
            Pause(2s);
        }
        return count;
    }

    // A message box of the process that says text: the box is the window titled as the program,
    // its text is what the program writes to its standard error as it shows the box.
    quint32 WaitForMessage(ZarvaneProcess& process, const QByteArray& text)
    {
        if (!Desktop::WaitFor([&] { return process.Output().contains(text); }, 30s))
            return 0;
        return session.WaitForWindowTitled(process.Pid(), "Zarvane", 10s);
    }

    UserSession session;
};

TEST_F(UserJourney, FirstStartShowsHeadlinesAndTheNextCycleAddsTheNewOne)
{
    StartProgram();
    // The start text comes first, then the headlines of the first cycle.
    EXPECT_TRUE(Desktop::WaitFor([&] { return session.CountOutput("Caption") > 1; }, 10s))
        << "no headline within 10 s\n"
        << session.Program->Output().constData();
    EXPECT_GT(session.NewItemPixels(), 50) << "nothing in the new-item colour";
    ASSERT_TRUE(WaitForListingRequests(1, kFirstCycle));
    const int captions = SettledCaptions();
    EXPECT_EQ(session.CountOutput("Caption \"LUMARIS ENERGY SHARES JUMP 12% AFTER GRID DEAL\""), 1)
        << "inline markup reached the ticker\n"
        << session.Program->Output().constData();

    ASSERT_TRUE(session.Control("headline=Quokka%20Widgets%20doubles%20its%20dividend"));
    ASSERT_TRUE(WaitForListingRequests(2, kNextCycle)) << session.DemoLog().constData();
    EXPECT_TRUE(Desktop::WaitFor(
        [&] { return session.CountOutput("QUOKKA WIDGETS DOUBLES ITS DIVIDEND") == 1; }, 10s))
        << session.Program->Output().constData();
    // Only the added headline is new: nothing delivered before comes again.
    EXPECT_EQ(session.CountOutput("Caption"), captions + 1);
    EXPECT_GT(session.NewItemPixels(), 50);
}

TEST_F(UserJourney, ASecondStartSaysTheProgramIsAlreadyRunning)
{
    StartProgram();
    ZarvaneProcess second(session.Profile);
    ASSERT_TRUE(second.Start());
    const quint32 box = WaitForMessage(second, "Zarvane: Zarvane is already running");
    ASSERT_NE(box, 0u) << second.Output().constData();
    session.Accept(box);
    EXPECT_TRUE(second.WaitForExit(10s));
    EXPECT_TRUE(second.ExitedNormally());
    EXPECT_EQ(second.ExitCode(), 0);
    // The first instance goes on with its strip.
    EXPECT_TRUE(session.Program->IsRunning());
    EXPECT_NE(session.Program->TickerWindow(), 0u);
}

TEST_F(UserJourney, AClosedUpdateServerLeavesTheStoredSourcesInUse)
{
    // A first run stores the server's news source and ends as the session would end it.
    StartProgram();
    ASSERT_TRUE(WaitForListingRequests(1, kFirstCycle));
    session.Program = std::make_unique<ZarvaneProcess>(session.Profile);
    ASSERT_FALSE(session.Profile.Stored("Site1").isEmpty());

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nowhere =
        QString("http://127.0.0.1:%1/update.asp?version=").arg(closed.serverPort());
    closed.close();
    ASSERT_EQ(session.Profile.Settings({"set", "UpdateSite", nowhere}), 0);

    ASSERT_TRUE(session.Start());
    ASSERT_NE(session.Program->WaitForTickerWindow(15s), 0u);
    const quint32 box = WaitForMessage(
        *session.Program, "Could not contact URL update server\nContinuing with default URL's");
    ASSERT_NE(box, 0u) << session.Program->Output().constData();
    session.Accept(box);
    EXPECT_TRUE(WaitForListingRequests(2, kFirstCycle)) << session.DemoLog().constData();
    EXPECT_TRUE(Desktop::WaitFor([&] { return session.NewItemPixels() > 50; }, 10s));
}

TEST_F(UserJourney, TheProxyCarriesTheUpdateAndTheNews)
{
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << "tinyproxy did not start (scripts/install-deps installs it)";
    StartProgram(
        {{"UseProxy", "True"}, {"ProxyAddress", "127.0.0.1"}, {"ProxyPort", proxy.portText()}});
    ASSERT_TRUE(WaitForListingRequests(1, kFirstCycle));
    EXPECT_TRUE(proxy.waitForLog("/update.asp?version=")) << proxy.log().constData();
    EXPECT_TRUE(proxy.waitForLog("/demo/news")) << proxy.log().constData();
    EXPECT_TRUE(Desktop::WaitFor([&] { return session.NewItemPixels() > 50; }, 10s));
}

TEST_F(UserJourney, AChangedLayoutStopsTheCyclesAndOpensTheSettings)
{
    ASSERT_TRUE(session.Control("layout=changed"));
    StartProgram();
    ASSERT_TRUE(WaitForListingRequests(1, kFirstCycle));
    const quint32 box =
        WaitForMessage(*session.Program, "Zarvane: Web layout has changed for this news Source");
    ASSERT_NE(box, 0u) << session.Program->Output().constData();
    session.Accept(box);
    const quint32 dialog =
        session.WaitForWindowTitled(session.Program->Pid(), "Zarvane Setttings", 20s);
    ASSERT_NE(dialog, 0u);

    // Two whole periods and more pass without another cycle.
    ASSERT_TRUE(session.Control("layout=normal"));
    Pause(kMinute * 5 / 2);
    EXPECT_EQ(session.CountDemoRequests("/demo/news"), 1) << session.DemoLog().constData();

    // A new store size, saved, asks for a cycle at once.
    ASSERT_EQ(session.Ask("enter News cache=12"), "entered");
    ASSERT_EQ(session.Ask("press Save"), "pressed");
    const quint32 saved = session.WaitForWindowTitled(session.Program->Pid(), "Zarvane", 20s);
    ASSERT_NE(saved, 0u) << "no message box for the saved settings";
    session.Accept(saved);
    EXPECT_TRUE(WaitForListingRequests(2, 20s)) << session.DemoLog().constData();
    EXPECT_EQ(session.Profile.Stored("Flags").mid(3, 2), "12");
}

TEST_F(UserJourney, TheSettingsDialogRefusesAnUnknownSymbolAndSavesAValidPair)
{
    // No cycle comes while the dialog is open.
    StartProgram({}, "05", 60s);
    ASSERT_TRUE(WaitForListingRequests(1, kFirstCycle));
    const qint64 pid = session.Program->Pid();
    // "Dock ticker at &Top" shares the mnemonic of "Se&ttings ..": the second press reaches it.
    ASSERT_TRUE(session.RunMenuCommand({"t", "t", "Return"}));
    const quint32 dialog = session.WaitForWindowTitled(pid, "Zarvane Setttings", 20s);
    ASSERT_NE(dialog, 0u);

    // The symbol boxes show once the mode is symbols only.
    ASSERT_EQ(session.Ask("press Monitor the following symbols only"), "pressed");
    ASSERT_TRUE(
        Desktop::WaitFor([&] { return session.Ask("enter Symbol 1=XYZ") == "entered"; }, 10s))
        << "the symbol boxes did not appear";
    ASSERT_EQ(session.Ask("enter Symbol 2=TRAX"), "entered");
    ASSERT_EQ(session.Ask("press Save"), "pressed");
    const quint32 refusal = session.WaitForWindowTitled(pid, "Zarvane", 20s);
    ASSERT_NE(refusal, 0u) << "no message box for the unknown symbol";
    EXPECT_TRUE(session.DemoLog().contains("/demo/quotes?symbols=XYZ\n"))
        << session.DemoLog().constData();
    EXPECT_FALSE(session.DemoLog().contains("TRAX")) << "checking went on after a refused symbol";
    EXPECT_FALSE(session.Profile.Stored("Site1").contains("TRAX"));
    const int resets = session.CountOutput("Downloading from internet");

    // The refusal puts the focus back in the refused box: what is typed next goes there.
    session.Accept(refusal);
    ASSERT_TRUE(
        Desktop::WaitFor([&] { return Desktop::WindowsTitled(pid, "Zarvane").isEmpty(); }, 10s));
    Desktop::Key("ctrl+a");
    session.Type("SELV");
    ASSERT_EQ(session.Ask("press Save"), "pressed");
    EXPECT_TRUE(Desktop::WaitFor(
        [&] { return session.DemoLog().contains("/demo/quotes?symbols=SELV,TRAX\n"); }, 20s))
        << session.DemoLog().constData();
    EXPECT_GT(session.CountOutput("Downloading from internet"), resets)
        << session.Program->Output().constData();
    const quint32 saved = session.WaitForWindowTitled(pid, "Zarvane", 20s);
    ASSERT_NE(saved, 0u) << "no message box for the saved settings";
    session.Accept(saved);
    const QByteArray site = session.Profile.Stored("Site1");
    EXPECT_TRUE(site.contains("SELV") && site.contains("TRAX")) << site.constData();
    EXPECT_EQ(session.Profile.Stored("Flags").mid(28, 1), "0") << "the mode is not symbols only";
}

} // namespace
