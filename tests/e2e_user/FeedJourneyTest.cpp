// Feed sources in the real program on the test desktop: the built-in table of a fresh profile
// with no update server, the demo newswire's feeds, https sites of a test CA, and a publisher
// that says how it wants to be asked.

#include "UserSession.h"

#include "Desktop.h"
#include "Version.h"
#include "common/TestHttpServer.h"
#include "common/TlsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace {

constexpr auto kFirstCycle = 30s;

QByteArray rss(const QByteArray& title, const QList<QByteArray>& headlines)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                      "<title>" +
                      title + "</title>";
    for (int i = 0; i < headlines.size(); ++i)
        body += "<item><title>" + headlines[i] + "</title><link>/story/" + QByteArray::number(i) +
                "</link><guid>" + title + QByteArray::number(i) + "</guid></item>";
    return body + "</channel></rss>";
}

// The hosts of the built-in table, read from the file the program ships.
QStringList BuiltInHosts()
{
    QFile file(ZARVANE_SOURCE_DIR "/resources/BuiltInSources.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QStringList hosts;
    static const QRegularExpression address(QStringLiteral("https?://([^/:?@]+)"));
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QString host = it.next().captured(1);
        if (!hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

// Sets SSL_CERT_FILE for the programs a test starts.
class TrustedCa
{
  public:
    explicit TrustedCa(const QStringList& hosts)
    {
        made = ca.make(hosts, &error);
        qputenv("SSL_CERT_FILE", QFile::encodeName(ca.caFile()));
    }
    ~TrustedCa() { qunsetenv("SSL_CERT_FILE"); }

    TestCa ca;
    bool made = false;
    QString error;
};

class FeedJourney : public ::testing::Test
{
  protected:
    bool WaitForOutput(const QByteArray& text, std::chrono::milliseconds timeout)
    {
        return Desktop::WaitFor([&] { return session.CountOutput(text) > 0; }, timeout);
    }

    // Starts the program on the stored settings with the given source selected.
    void StartWith(const QByteArray& sourceId)
    {
        session.Program = std::make_unique<ZarvaneProcess>(session.Profile);
        ASSERT_TRUE(session.SetFlagsField(30, sourceId));
        ASSERT_TRUE(session.Start());
        ASSERT_NE(session.Program->WaitForTickerWindow(15s), 0u)
            << session.Program->Output().constData();
    }

    // Adds a feed of the user's own, as an OPML import would; its source id.
    QByteArray AddOwnFeed(const QByteArray& address)
    {
        QTemporaryDir scratch;
        QFile opml(scratch.filePath("feeds.opml"));
        EXPECT_TRUE(opml.open(QIODevice::WriteOnly));
        opml.write("<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"Polite\" "
                   "type=\"rss\" xmlUrl=\"" +
                   address + "\"/></body></opml>");
        opml.close();
        EXPECT_EQ(session.Profile.Settings({"import-opml", opml.fileName()}), 0);
        const QList<QByteArray> record = session.Profile.Stored("OwnFeed1").split('@');
        EXPECT_GE(record.size(), 3) << session.Profile.Stored("OwnFeed1").constData();
        return record.value(2);
    }

    UserSession session;
};

} // namespace

// A new installation: no update server, so the built-in feeds are read at once. The proxy of
// the settings stands in for the publishers' sites, https and all.
TEST_F(FeedJourney, AFreshProfileShowsTheBuiltInFeeds)
{
    const QStringList hosts = BuiltInHosts();
    ASSERT_GE(hosts.size(), 5);
    TrustedCa trusted(hosts);
    ASSERT_TRUE(trusted.made) << trusted.error.toStdString();
    TlsTestServer publishers(
        TlsTestServer::Mode::Proxy, [](const QByteArray& host, const QByteArray&) {
            return TlsTestServer::Response{
                200, "application/rss+xml",
                rss(host, {"Stocks close higher at " + host, "Bond yields steady &amp; calm"})};
        });
    QString error;
    ASSERT_TRUE(publishers.start(trusted.ca, &error)) << error.toStdString();

    ASSERT_TRUE(session.Profile.Seed({{"UseProxy", "True"},
                                      {"ProxyAddress", "127.0.0.1"},
                                      {"ProxyPort", QString::number(publishers.port())}}));
    ASSERT_TRUE(session.Profile.Stored("UpdateSite").contains(".invalid/"))
        << session.Profile.Stored("UpdateSite").constData();
    session.Program = std::make_unique<ZarvaneProcess>(session.Profile);
    ASSERT_TRUE(session.Start());
    ASSERT_NE(session.Program->WaitForTickerWindow(15s), 0u)
        << session.Program->Output().constData();

    EXPECT_TRUE(WaitForOutput("Caption \"STOCKS CLOSE HIGHER AT FINANCE.YAHOO.COM\"", kFirstCycle))
        << session.Program->Output().constData() << publishers.requests().join('\n').toStdString();
    EXPECT_TRUE(WaitForOutput("Caption \"BOND YIELDS STEADY & CALM\"", 5s));
    EXPECT_TRUE(Desktop::WaitFor([&] { return session.NewItemPixels() > 50; }, 10s));
    EXPECT_TRUE(publishers.requests().contains("CONNECT finance.yahoo.com:443"))
        << publishers.requests().join('\n').toStdString();
    EXPECT_TRUE(publishers.requests().contains("GET finance.yahoo.com /news/rssindex"));
    EXPECT_EQ(session.CountOutput("Could not contact URL update server"), 0);
    EXPECT_EQ(session.CountOutput("no update server at"), 1);
    EXPECT_EQ(session.CountDemoRequests("/update.asp"), 0);
}

// What scripts/run shows: the demo newswire's marker source, and its RSS and Atom feeds.
TEST_F(FeedJourney, TheDemoWiresFeedSourcesShowItsHeadlines)
{
    ASSERT_TRUE(session.Seed());
    for (const auto& [id, path] : {std::pair{"02", "/demo/rss"}, std::pair{"03", "/demo/atom"}}) {
        StartWith(id);
        EXPECT_TRUE(WaitForOutput("Caption \"LUMARIS ENERGY SHARES JUMP 12% AFTER GRID DEAL\"",
                                  kFirstCycle))
            << id << '\n'
            << session.Program->Output().constData();
        EXPECT_TRUE(WaitForOutput("Caption \"ALTABRIDGE & PARTNERS AGREE", 5s)) << id;
        EXPECT_GE(session.CountDemoRequests(path), 1) << session.DemoLog().constData();
    }
    EXPECT_EQ(session.CountDemoRequests("/demo/news"), 0);
    EXPECT_GE(session.Profile.Stored("Site3").indexOf("/demo/atom"), 0);
}

// An update server, a feed and a marker page, all on https with a certificate of the test CA.
TEST_F(FeedJourney, AFeedAndAMarkerPageOverHttps)
{
    TrustedCa trusted({});
    ASSERT_TRUE(trusted.made) << trusted.error.toStdString();
    QByteArray base;
    TlsTestServer site(TlsTestServer::Mode::Https, [&base](const QByteArray&,
                                                           const QByteArray& target) {
        if (target.startsWith("/update.asp")) {
            const QByteArray marks = "<ul class=\"wire\">||~~/li></ul>||~~<li class=\"story\">||~~/"
                                     "a>||~~</li>||~~href=\"||~~\">||~~";
            return TlsTestServer::Response{
                200, "text/plain",
                "[url]\r\n2\r\n[end]\r\n[url1]\r\n100@@H1@@Secure feed@@feed@@" + base +
                    "/feed.xml@@@@" + base +
                    "/feed.xml@@@@@@@@\r\n[end]\r\n[url2]\r\n100@@H2@@"
                    "Secure page@@@@" +
                    base + "/news@@" + marks + "@@" + base + "/news@@" + marks +
                    "@@@@@@\r\n[end]\r\n"};
        }
        if (target == "/feed.xml")
            return TlsTestServer::Response{200, "application/rss+xml",
                                           rss("secure", {"Encrypted feed headline"})};
        return TlsTestServer::Response{
            200, "text/html",
            "<html><body><ul class=\"wire\"><li class=\"story\"><a href=\"/s/1\">Encrypted page "
            "headline</a></li></ul></body></html>"};
    });
    QString error;
    ASSERT_TRUE(site.start(trusted.ca, &error)) << error.toStdString();
    base = site.url("");

    ASSERT_TRUE(session.Profile.Seed({{"UpdateSite", site.url("/update.asp?version=")}}));
    StartWith("H1");
    EXPECT_TRUE(WaitForOutput("Caption \"ENCRYPTED FEED HEADLINE\"", kFirstCycle))
        << session.Program->Output().constData() << site.requests().join('\n').toStdString();
    StartWith("H2");
    EXPECT_TRUE(WaitForOutput("Caption \"ENCRYPTED PAGE HEADLINE\"", kFirstCycle))
        << session.Program->Output().constData() << site.requests().join('\n').toStdString();
    EXPECT_EQ(session.CountOutput("Could not contact URL update server"), 0);
}

namespace {

// A publisher of one feed that moved for good, with validators, that can be told it is gone.
// Records the headers of each request for the feed.
class Publisher
{
  public:
    Publisher()
    {
        http_.server().Get("/old.xml", [](const httplib::Request&, httplib::Response& res) {
            res.status = 301;
            res.set_header("Location", "/feed.xml");
        });
        http_.server().Get(
            "/feed.xml", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                requests_.push_back(req.headers);
                if (gone_) {
                    res.status = 410;
                    return;
                }
                res.set_header("ETag", "\"e1\"");
                if (req.get_header_value("If-None-Match") == "\"e1\"") {
                    res.status = 304;
                    return;
                }
                res.set_content(rss("polite", {"Publisher welcomes this reader"}).toStdString(),
                                "application/rss+xml");
            });
        http_.start();
    }

    QByteArray Url(const std::string& path) const { return http_.url(path); }
    void SetGone() { gone_ = true; }
    int Count()
    {
        std::lock_guard lock(mutex_);
        return int(requests_.size());
    }
    std::string Header(int request, const char* name)
    {
        std::lock_guard lock(mutex_);
        if (request >= int(requests_.size()))
            return "(no request)";
        const auto found = requests_[size_t(request)].find(name);
        return found == requests_[size_t(request)].end() ? "(none)" : found->second;
    }

  private:
    TestHttpServer http_;
    std::mutex mutex_;
    std::vector<httplib::Headers> requests_;
    std::atomic<bool> gone_ = false;
};

} // namespace

// An own feed against a publisher that says what it wants: the program names itself, moves the
// feed to its new address for good, keeps the publisher's tag, and stops asking once the feed is
// gone, saying so in --status, across restarts. (The 304 of a later cycle: news_form_tests.)
TEST_F(FeedJourney, AFeedIsFetchedAsItsPublisherAsks)
{
    Publisher publisher;
    ASSERT_TRUE(session.Profile.Seed({}));
    const QByteArray id = AddOwnFeed(publisher.Url("/old.xml"));
    ASSERT_FALSE(id.isEmpty());

    const auto status = [this] {
        QProcess query;
        query.setProcessEnvironment(session.Profile.Environment());
        query.start(ZARVANE_BINARY_DIR "/bin/zarvane", {"--status"});
        query.waitForFinished(10000);
        return query.readAllStandardOutput();
    };
    const auto statusSays = [&status](const QByteArray& text) {
        QByteArray last;
        const bool said =
            Desktop::WaitFor([&] { return (last = status()).contains(text); }, kFirstCycle);
        return said ? testing::AssertionSuccess() : testing::AssertionFailure() << last.constData();
    };

    StartWith(id);
    EXPECT_TRUE(WaitForOutput("Caption \"PUBLISHER WELCOMES THIS READER\"", kFirstCycle))
        << session.Program->Output().constData();
    EXPECT_EQ(publisher.Header(0, "User-Agent"),
              "Zarvane/" ZARVANE_VERSION " (+https://github.com/zarvane/zarvane)");
    EXPECT_NE(publisher.Header(0, "Accept").find("application/rss+xml"), std::string::npos);
    EXPECT_TRUE(session.Program->Output().contains("moved for good"));
    EXPECT_TRUE(session.Profile.Stored("OwnFeed1").contains("/feed.xml@@"))
        << session.Profile.Stored("OwnFeed1").constData();

    // The tag is kept; a new start asks at the new address for the whole feed, since its strip
    // has none of it yet.
    EXPECT_TRUE(session.Profile.Stored("FetchStates").contains("e1"))
        << session.Profile.Stored("FetchStates").constData();
    StartWith(id);
    EXPECT_TRUE(WaitForOutput("Caption \"PUBLISHER WELCOMES THIS READER\"", kFirstCycle))
        << session.Program->Output().constData();
    ASSERT_GE(publisher.Count(), 2);
    EXPECT_EQ(publisher.Header(1, "If-None-Match"), "(none)");
    EXPECT_TRUE(statusSays("Last download: "));

    publisher.SetGone();
    StartWith(id);
    EXPECT_TRUE(statusSays("is gone (410)"));
    const int asked = publisher.Count();
    StartWith(id);
    EXPECT_TRUE(statusSays("is gone (410)"));
    EXPECT_EQ(publisher.Count(), asked) << "a source that is gone was asked again";
}

// The window of recent headlines after a restart: the last run's headline, found by a word of
// its description, opens through the desktop's opener.
TEST_F(FeedJourney, TheHistoryOfTheLastRunSurvivesARestart)
{
    std::mutex mutex;
    QByteArray feed = "<rss><channel><item><title>Fed holds rates</title><link>/story/fed</link>"
                      "<guid>fed</guid><description>&lt;p&gt;Rates held at &lt;b&gt;four"
                      "&lt;/b&gt; percent&lt;/p&gt;</description></item></channel></rss>";
    TestHttpServer http;
    http.server().Get("/feed.xml", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.set_content(feed.toStdString(), "application/rss+xml");
    });
    http.start();
    ASSERT_TRUE(session.Profile.Seed({}));
    const QByteArray id = AddOwnFeed(http.url("/feed.xml"));
    ASSERT_FALSE(id.isEmpty());
    session.Profile.SetVariable("ZARVANE_TEST_HOOKS", "1");

    StartWith(id);
    ASSERT_TRUE(WaitForOutput("Caption \"FED HOLDS RATES\"", kFirstCycle))
        << session.Program->Output().constData();
    session.Program.reset(); // ends it as the session would
    {
        std::lock_guard lock(mutex);
        feed = "<rss><channel><item><title>Oil climbs</title><link>/story/oil</link></item>"
               "</channel></rss>";
    }
    StartWith(id);
    ASSERT_TRUE(WaitForOutput("Caption \"OIL CLIMBS\"", kFirstCycle))
        << session.Program->Output().constData();

    ASSERT_TRUE(session.RunMenuCommand({"n"}));
    const quint32 window =
        session.WaitForWindowTitled(session.Program->Pid(), "Recent headlines", 20s);
    ASSERT_NE(window, 0u) << session.Program->Output().constData();
    ASSERT_EQ(session.Ask("enter Find=FOUR percent"), "entered");
    session.Accept(window);
    EXPECT_TRUE(Desktop::WaitFor([&] { return !session.Profile.OpenedLinks().isEmpty(); }, 10s));
    EXPECT_EQ(session.Profile.OpenedLinks(),
              QStringList{QString::fromLatin1(http.url("/story/fed"))});
}

// Two feeds and a listing page read together by the real program: the ticks are set with the
// settings tool once the update server's table is stored, each headline arrives once, in the
// order of the sources, with its source's label.
TEST_F(FeedJourney, SeveralSourcesFillOneStrip)
{
    TestHttpServer site;
    const QByteArray marks = "<ul class=\"wire\">||~~/li></ul>||~~<li class=\"story\">||~~/"
                             "a>||~~</li>||~~href=\"||~~\">||~~";
    site.server().Get(
        "/update.asp", [&site, marks](const httplib::Request&, httplib::Response& res) {
            const QByteArray table =
                "[url]\r\n3\r\n[end]\r\n[url1]\r\n100@@H1@@Fed@@feed@@" + site.url("/fed.xml") +
                "@@@@@@@@@@\r\n[end]\r\n[url2]\r\n100@@H2@@Wire@@feed@@" + site.url("/wire.xml") +
                "@@@@@@@@@@\r\n[end]\r\n[url3]\r\n100@@H3@@Bonds@@@@" + site.url("/bonds") + "@@" +
                marks + "@@@@@@@@\r\n[end]\r\n";
            res.set_content(table.toStdString(), "text/plain");
        });
    site.serve("/fed.xml", rss("fed", {"Fed holds rates"}), "application/rss+xml");
    site.serve("/wire.xml", rss("wire", {"Oil steady", "Oil up"}), "application/rss+xml");
    site.serve("/bonds",
               "<html><body><ul class=\"wire\"><li class=\"story\"><a href=\"/s/1\">Gilts "
               "rally</a></li></ul></body></html>");
    site.start();

    ASSERT_TRUE(session.Profile.Seed({{"UpdateSite", site.url("/update.asp?version=")}}));
    StartWith("H1");
    ASSERT_TRUE(WaitForOutput("Caption \"FED HOLDS RATES\"", kFirstCycle))
        << session.Program->Output().constData();
    session.Program.reset();

    ASSERT_EQ(session.Profile.Settings({"set", "SelectedSources", "H1,H3,H2"}), 0);
    ASSERT_EQ(session.Profile.Settings({"set", "ShowSourceLabels", "True"}), 0);
    ASSERT_EQ(session.Profile.Settings({"set", "SourceMarks", "H3:Gilts:#40d8d8"}), 0);
    StartWith("H1");
    const QList<QByteArray> expected{"Caption \"H1: FED HOLDS RATES\"",
                                     "Caption \"Gilts: GILTS RALLY\"", "Caption \"H2: OIL UP\"",
                                     "Caption \"H2: OIL STEADY\""};
    ASSERT_TRUE(WaitForOutput(expected.last(), kFirstCycle))
        << session.Program->Output().constData();
    const QByteArray output = session.Program->Output();
    qsizetype at = 0;
    for (const QByteArray& caption : expected) {
        EXPECT_EQ(output.count(caption), 1) << caption.constData();
        const qsizetype next = output.indexOf(caption);
        EXPECT_GT(next, at) << caption.constData() << " came out of order";
        at = next;
    }
    EXPECT_EQ(session.Profile.Stored("SelectedSources"), "H1,H3,H2");
}
