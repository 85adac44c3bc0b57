#include "news/frmGetNews.h"

#include "app/StripDelivery.h"

#include "common/ListPage.h"
#include "common/TempConfig.h"
#include "common/TestHttpServer.h"
#include "common/TestSeams.h"
#include "common/Tinyproxy.h"
#include "core/CommonRoutines.h"
#include "core/Settings.h"
#include "news/HeadlineToolTip.h"
#include "platform/MessageBox.h"
#include "ticker/Ticker.h"

#include <gtest/gtest.h>

#include <optional>

#include <QLocale>
#include <QTime>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Headline
{
    QString text;
    QString link;
    bool operator==(const Headline&) const = default;
};

void PrintTo(const Headline& h, std::ostream* os)
{
    *os << '"' << h.text.toStdString() << "\" -> " << h.link.toStdString();
}

class frmGetNewsTest : public ::testing::Test
{
  protected:
    std::optional<TestSeams> seams_;

    void SetUp() override
    {
        seams_.emplace([this] { return online.load(); }, messages);

        httplib::Server& http = server.server();
        http.set_keep_alive_max_count(1);
        http.Get("/list", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(pageMutex);
            res.set_content(page.toStdString(), "text/html; charset=utf-8");
        });
        http.Get("/sym", [](const httplib::Request& req, httplib::Response& res) {
            const std::string symbol = req.get_param_value("s");
            res.set_content(symbol == "BAD" ? "Error: no SUCH Symbol " + symbol
                                            : "Quote for " + symbol,
                            "text/html");
        });
        http.Get("/latin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(ListPage({"\xC3\xBC \x80"}).toStdString(),
                            "text/html; charset=windows-1252");
        });
        http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/deep/er/list");
        });
        http.Get("/deep/er/list", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p><ul class=\"news\"><li><a href=\"../caf&eacute;?a=1&amp;b=2\">"
                            "Caf&eacute; &amp; bar&#39;s</a></li></ul>",
                            "text/html; charset=utf-8");
        });
        http.Get("/feed.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<rss version=\"2.0\"><channel><title>F</title><item><title>One"
                            "</title></item></channel></rss>",
                            "application/rss+xml");
        });
        http.Get("/gone.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<rss version=\"2.0\"><channel/></rss>", "text/xml");
        });
        http.Get("/update", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("[message]\r\nhi\0\r\n[end]", 20), "text/plain");
        });
        http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 1000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard lock(pageMutex);
            res.set_content(page.toStdString(), "text/html");
        });
        server.start();

        NewsSource source;
        source.Id = "07";
        source.PageUrl = server.url("/list");
        source.PageMarkers = kListPageMarkers;
        source.SymbolPageUrl = server.url("/sym?s=##+&x=1");
        source.SymbolPageMarkers = kListPageMarkers;
        source.InvalidSymbolText = "No such symbol";
        SizeSymbols(source);
        settings.NewsSources.append(source);
        settings.NewsSourceCount = 1;
        settings.SelectedSource = 1;
        settings.SelectedSourceId = "07";
        settings.MakeVisible = false;

        ticker.setCache(100);
        QObject::connect(&ticker, &Ticker::PropertyChanged, [this](const QString& name) {
            if (name == QLatin1String("Caption"))
                captionSlots.append(ticker.Engine().LastSlot());
        });
    }

    void TearDown() override
    {
        release = true;
        seams_.reset();
    }

    void setPage(const QByteArray& body)
    {
        std::lock_guard lock(pageMutex);
        page = body;
    }

    NewsSource& source() { return settings.NewsSources[1]; }

    // What reached the ticker since the last call, in delivery order.
    QList<Headline> delivered()
    {
        QList<Headline> out;
        for (qint16 slot : std::as_const(captionSlots)) {
            const TickerEngine::Item& item = ticker.Engine().SlotItem(slot);
            out.append({item.Text, item.Link});
        }
        captionSlots.clear();
        return out;
    }

    void expectIdle()
    {
        EXPECT_FALSE(form.StillExecuting);
        EXPECT_FALSE(form.transferError());
        EXPECT_FALSE(form.transferAborted());
    }

    QByteArray link(const char* path) const { return server.url(path); }

    std::atomic<bool> online = true;
    std::atomic<bool> release = false;
    std::mutex pageMutex;
    QByteArray page;
    TestHttpServer server;
    QStringList messages;
    Settings settings;
    Ticker ticker;
    QList<qint16> captionSlots;
    // What the publishers said goes to a store of the test's own.
    TempConfig config;
    frmGetNews form{settings};
    // As the program shows them: the form only tells.
    int shows = 0;
    const QMetaObject::Connection delivered_ =
        QObject::connect(&form, &frmGetNews::HeadlineFound, [this](const FoundHeadline& h) {
            ShowHeadline(ticker, h, [this] { ++shows; });
        });
    const QMetaObject::Connection shown_ =
        QObject::connect(&form, &frmGetNews::MessageRequested,
                         [](const QString& text) { ShowMessage(QMessageBox::NoIcon, text); });
};

} // namespace

TEST_F(frmGetNewsTest, CyclesDeliverOnlyNewHeadlines)
{
    setPage(ListPage({"Alpha &amp; co", "Bravo", "Z\xC3\xBCrich <b>rises</b>"}));
    form.ProcessWeb();
    const QString base = QString::fromLatin1(server.url(""));
    EXPECT_EQ(delivered(), (QList<Headline>{{"ZÜRICH RISES", base + "/story/Z%C3%BC"},
                                            {"BRAVO", base + "/story/Bra"},
                                            {"ALPHA & CO", base + "/story/Alp"}}));
    expectIdle();
    EXPECT_TRUE(messages.isEmpty());
    const QByteArray last = form.LastNews();
    EXPECT_TRUE(last.startsWith("<li>") && last.contains("Alpha"));

    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(form.LastNews(), last);

    setPage(ListPage({"Delta", "Echo", "Alpha &amp; co", "Bravo"}));
    form.ProcessWeb();
    EXPECT_EQ(delivered(),
              (QList<Headline>{{"ECHO", base + "/story/Ech"}, {"DELTA", base + "/story/Del"}}));

    // The settings dialog empties LastNews: the whole list comes again.
    form.ForgetNews();
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 4);
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(frmGetNewsTest, HeadlinesAreDecodedWithTheDeclaredCharset)
{
    // Valid UTF-8 bytes, but the server says Windows-1252: the declaration wins.
    source().PageUrl = server.url("/latin");
    form.ProcessWeb();
    const QList<Headline> headlines = delivered();
    ASSERT_EQ(headlines.size(), 1);
    EXPECT_EQ(headlines[0].text, QStringLiteral("Ã¼ €"));
}

// What a redirect leads to is where the page's relative links start from.
TEST_F(frmGetNewsTest, LinksResolveAgainstTheAddressAfterRedirects)
{
    source().PageUrl = server.url("/moved");
    form.ProcessWeb();
    EXPECT_EQ(delivered(),
              (QList<Headline>{{QStringLiteral("CAFÉ & BAR'S"),
                                QString::fromLatin1(server.url("/deep/caf%C3%A9?a=1&b=2"))}}));
}

TEST_F(frmGetNewsTest, SymbolModeAddress)
{
    struct Case
    {
        const char* name;
        QByteArray pattern;
        QList<QByteArray> symbols;
        std::string request;
    };
    const Case cases[] = {
        {"slots 0, 1 and 3",
         "/sym?s=##+&x=1",
         {" AAA ", "BBB", "  ", "DDD"},
         "/sym?s=AAA+BBB+DDD&x=1"},
        {"none", "/sym?s=##+&x=1", {}, "/sym?s=&x=1"},
        {"one in the last slot",
         "/sym?s=##,",
         {"", "", "", "", "", "", "", "", "", "JJJ"},
         "/sym?s=JJJ"},
        {"no placeholder", "/sym?s=FIXED", {"AAA"}, "/sym?s=FIXED"},
    };
    settings.MonitorAll = false;
    for (const Case& c : cases) {
        source().SymbolPageUrl = server.url(c.pattern.toStdString());
        source().Symbols = c.symbols;
        SizeSymbols(source());
        form.ProcessWeb();
        ASSERT_FALSE(server.requests().empty()) << c.name;
        EXPECT_EQ(server.requests().back(), c.request) << c.name;
        expectIdle();
    }
}

TEST_F(frmGetNewsTest, OfflineDoesNothing)
{
    online = false;
    form.ProcessWeb();
    EXPECT_FALSE(form.CheckSymbols("IBM"));
    EXPECT_TRUE(server.requests().empty());
    expectIdle();
}

TEST_F(frmGetNewsTest, FailedTransferReleasesTheForm)
{
    setPage(ListPage({"Alpha"}));
    TestHttpServer closed;
    closed.start();
    source().PageUrl = closed.url("/list");
    closed.stop();
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    expectIdle();

    // A stalled server times out the same way.
    form.inetVOVCompanyReleases().setTransferTimeout(300);
    source().PageUrl = server.url("/slow");
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
    expectIdle();

    // And the next scheduled cycle runs.
    source().PageUrl = server.url("/list");
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 1);
}

TEST_F(frmGetNewsTest, NestedCyclesReturnAtOnce)
{
    setPage(ListPage({"Alpha"}));
    source().PageUrl = server.url("/slow");
    bool busyInside = false;
    QTimer::singleShot(50, &form, [this, &busyInside] {
        busyInside = form.StillExecuting;
        form.ProcessWeb();
        release = true;
    });
    form.ProcessWeb();
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(delivered().size(), 1);
}

TEST_F(frmGetNewsTest, ChangedLayoutStopsTheScheduleAndKeepsLastNews)
{
    int layout = 0;
    QObject::connect(&form, &frmGetNews::LayoutChanged, [&layout] { ++layout; });
    setPage(ListPage({"Alpha", "Bravo", "Charlie"}));
    form.ProcessWeb();
    ASSERT_EQ(delivered().size(), 3);
    const QByteArray last = form.LastNews();

    // Bravo lost its link: Echo below it has arrived when the change is found.
    QByteArray changed = ListPage({"Delta", "Bravo", "Echo"});
    changed.replace("<a href=\"/story/Bra\">", "<a name=\"b\">");
    setPage(changed);
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 1);
    EXPECT_EQ(messages, QStringList{"Web layout has changed for this news Source"});
    EXPECT_EQ(layout, 1);
    EXPECT_EQ(form.LastNews(), last);
    expectIdle();

    setPage("<html>a new design</html>");
    form.ProcessWeb();
    EXPECT_EQ(layout, 2);
    EXPECT_TRUE(delivered().isEmpty());
}

TEST_F(frmGetNewsTest, CorruptMarkersIsReported)
{
    int layout = 0;
    QObject::connect(&form, &frmGetNews::LayoutChanged, [&layout] { ++layout; });
    setPage(ListPage({"Alpha"}));
    source().PageMarkers = "no separators";
    form.ProcessWeb();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(" registry keys are corrupted.\r\nplease exit and start "
                                     "again. Contact ORVENIX if the error continues"));
    EXPECT_EQ(layout, 0);
    EXPECT_TRUE(delivered().isEmpty());
    expectIdle();
}

TEST_F(frmGetNewsTest, MakeVisibleShowsTheTickerForEachHeadline)
{
    setPage(ListPage({"Alpha", "Bravo"}));
    form.ProcessWeb();
    EXPECT_EQ(shows, 0);

    settings.MakeVisible = true;
    form.ForgetNews();
    form.ProcessWeb();
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(ticker.Moving());
}

TEST_F(frmGetNewsTest, CycleThroughTheProxy)
{
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << "tinyproxy would not start";
    settings.UseProxy = true;
    settings.ProxyAddress = "127.0.0.1";
    settings.ProxyPort = proxy.portText();
    setPage(ListPage({"Alpha"}));
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 1);
    EXPECT_TRUE(proxy.waitForLog("GET " + server.url("/list"))) << proxy.log().constData();
    EXPECT_TRUE(form.CheckSymbols("IBM"));
    EXPECT_TRUE(proxy.waitForLog("GET " + server.url("/sym?s=IBM&x=1"))) << proxy.log().constData();
}

// An address must read as a feed, downloaded as any transfer is, proxy included.
TEST_F(frmGetNewsTest, CheckFeed)
{
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << "tinyproxy would not start";
    settings.UseProxy = true;
    settings.ProxyAddress = "127.0.0.1";
    settings.ProxyPort = proxy.portText();
    EXPECT_EQ(form.CheckFeed(server.url("/feed.xml")), "");
    EXPECT_TRUE(proxy.waitForLog("GET " + server.url("/feed.xml"))) << proxy.log().constData();
    EXPECT_EQ(form.CheckFeed(server.url("/gone.xml")), "The feed address answered with status 404");
    EXPECT_TRUE(
        form.CheckFeed(server.url("/list")).startsWith("This address holds no RSS or Atom feed: "));

    settings.UseProxy = false;
    EXPECT_TRUE(form.CheckFeed("http://127.0.0.1:9/feed.xml")
                    .startsWith("The feed could not be downloaded: "));
    online = false;
    EXPECT_EQ(form.CheckFeed(server.url("/feed.xml")),
              "There is no internet connection, so the feed could not be checked");
    expectIdle();
}

TEST_F(frmGetNewsTest, CheckSymbols)
{
    struct Case
    {
        const char* name;
        QByteArray invalidText;
        QByteArray symbol;
        bool accepted;
    };
    const Case cases[] = {
        {"known symbol", "No such symbol", "IBM", true},
        {"unknown symbol, any letter case", "No such symbol", "BAD", false},
        {"no invalid text accepts all", "", "BAD", true},
    };
    for (const Case& c : cases) {
        source().InvalidSymbolText = c.invalidText;
        form.RequestAnotherPass();
        EXPECT_EQ(form.CheckSymbols(c.symbol), c.accepted) << c.name;
        EXPECT_FALSE(form.ProcessMeAgain) << c.name;
        EXPECT_FALSE(form.StillExecuting) << c.name;
    }
    // The separator after the placeholder is left out.
    source().SymbolPageUrl = " " + server.url("/sym?s=##,&t=1") + " ";
    EXPECT_TRUE(form.CheckSymbols("MSFT"));
    EXPECT_EQ(server.requests().back(), "/sym?s=MSFT&t=1");
    EXPECT_EQ(form.pageText(), "Quote for MSFT");

    // A symbol page that cannot be reached rejects every symbol.
    source().SymbolPageUrl = "ftp://127.0.0.1/##,";
    EXPECT_FALSE(form.CheckSymbols("IBM"));
    expectIdle();
}

TEST_F(frmGetNewsTest, ByteTransferKeepsEveryByte)
{
    ByteTransferResult result = form.ByteTransfer(server.url("/update"));
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Body, QByteArray("[message]\r\nhi\0\r\n[end]", 20));
    EXPECT_EQ(result.Status, "200");
    EXPECT_TRUE(result.Header.startsWith("HTTP/1.1 200 "));
    EXPECT_FALSE(form.transferError() || form.transferAborted());

    result = form.ByteTransfer("http://127.0.0.1:1/update");
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(form.transferError());
    EXPECT_TRUE(form.transferAborted());

    // The update step clears the error at the start of its cycle; an abort clears itself.
    {
        const frmGetNews::Pass pass(form);
    }
    EXPECT_TRUE(form.ByteTransfer(server.url("/update")).Ok);
    EXPECT_FALSE(form.transferAborted());
}

TEST_F(frmGetNewsTest, UnloadCancelsTheRunningCycle)
{
    setPage(ListPage({"Alpha"}));
    source().PageUrl = server.url("/slow");
    QTimer::singleShot(50, &form, [this] { form.Unload(); });
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_TRUE(form.transferAborted());
    EXPECT_FALSE(form.StillExecuting);

    source().PageUrl = server.url("/list");
    form.ProcessWeb();
    EXPECT_FALSE(form.ByteTransfer(server.url("/update")).Ok);
    EXPECT_TRUE(delivered().isEmpty());
    // Only the cancelled request reached the server (it is recorded on arrival).
    for (const std::string& target : server.requests())
        EXPECT_EQ(target, "/slow");
}

TEST_F(frmGetNewsTest, WatchAndHideWordsOverDeliveredHeadlines)
{
    source().Name = "Demo Wire";
    settings.Preferences.WatchWords = "merger, ibm";
    settings.Preferences.HideWords = "crypto";
    settings.Preferences.NotifyWatched = true;
    QList<QStringList> notified;
    QObject::connect(
        &form, &frmGetNews::WatchedHeadline,
        [&](const QString& headline, const QString& from, const QString& link, int more) {
            notified.append({headline, WatchedNotice(from, more), link});
        });
    setPage(ListPage({"Merger talk", "Crypto desk opens at IBM", "Oil rises", "IBM beats"}));
    form.ProcessWeb();
    const QList<Headline> shown = delivered();
    ASSERT_EQ(shown.size(), 3);
    const QString base = QString::fromLatin1(server.url(""));
    EXPECT_EQ(shown, (QList<Headline>{{"IBM BEATS", base + "/story/IBM"},
                                      {"OIL RISES", base + "/story/Oil"},
                                      {"MERGER TALK", base + "/story/Mer"}}));
    std::map<QString, bool> watched;
    for (qint16 slot = ticker.Engine().LowestSlot(); slot <= ticker.Engine().Cache(); ++slot)
        if (ticker.Engine().SlotItem(slot).Exists)
            watched[ticker.Engine().SlotItem(slot).Text] = ticker.Watched(slot);
    EXPECT_EQ(watched, (std::map<QString, bool>{
                           {"IBM BEATS", true}, {"OIL RISES", false}, {"MERGER TALK", true}}));
    // One notification for the cycle: the first watched headline, and how many more came.
    EXPECT_EQ(notified,
              (QList<QStringList>{
                  {"IBM BEATS", "Demo Wire, and one more watched headline", base + "/story/IBM"}}));
    notified.clear();
    setPage(ListPage({"Merger 1", "Merger 2", "Merger 3", "Merger 4", "Merger 5", "Merger talk"}));
    form.ProcessWeb();
    EXPECT_EQ(notified, (QList<QStringList>{{"MERGER 5", "Demo Wire, and 4 more watched headlines",
                                             base + "/story/Mer"}}));
    notified.clear();
    setPage(ListPage({"Oil falls", "Merger 1"}));
    form.ProcessWeb();
    EXPECT_TRUE(notified.isEmpty()); // a cycle without watched headlines raises none

    // Symbols are watch words only while they are monitored and the preferences include them.
    settings.Preferences.WatchWords = "merger";
    source().Symbols[0] = "IBM";
    for (const auto& [monitorAll, withSymbols, watched] :
         {std::tuple{false, true, true}, {true, true, false}, {false, false, false}}) {
        settings.MonitorAll = monitorAll;
        settings.Preferences.WatchSymbols = withSymbols;
        EXPECT_EQ(WordsOf(settings).Watched(QStringLiteral("IBM BEATS")), watched)
            << monitorAll << withSymbols;
        EXPECT_TRUE(WordsOf(settings).Watched(QStringLiteral("MERGER TALK")));
    }
}

TEST_F(frmGetNewsTest, EachHeadlineCarriesItsToolTip)
{
    source().Name = "Demo Wire";
    setPage(ListPage({"A rather long headline about markets"}));
    const QTime before = QTime::currentTime();
    form.ProcessWeb();
    ASSERT_EQ(delivered().size(), 1);
    const QString tip = ticker.ItemToolTip(ticker.Engine().LastSlot());
    const QString prefix =
        QStringLiteral("A RATHER LONG HEADLINE ABOUT MARKETS\nDemo Wire, arrived ");
    ASSERT_TRUE(tip.startsWith(prefix)) << tip.toStdString();
    QStringList times;
    for (const QTime& t : {before, QTime::currentTime()})
        times << QLocale().toString(t, QLocale::ShortFormat);
    EXPECT_TRUE(times.contains(tip.mid(prefix.size()))) << tip.toStdString();
    EXPECT_FALSE(ticker.Watched(ticker.Engine().LastSlot()));
}
