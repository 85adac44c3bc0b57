#include "news/frmGetNews.h"

#include "app/StripDelivery.h"

#include "common/ListPage.h"
#include "common/SampleSource.h"
#include "common/TempConfig.h"
#include "common/TestHttpServer.h"
#include "common/TestSeams.h"
#include "core/FetchState.h"
#include "core/Settings.h"
#include "ticker/Colors.h"
#include "ticker/PropertyBag.h"
#include "ticker/Ticker.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Newest first, as publishers write them; each title is its own guid.
QByteArray rss(const QList<QByteArray>& titles)
{
    QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>";
    for (const QByteArray& title : titles)
        body += "<item><title>" + title + "</title><link>/" + title.left(2) + "</link><guid>" +
                title + "</guid></item>";
    return body + "</channel></rss>";
}

// Two feeds and a listing page read together: the Fed's feed answers with an ETag and a 304
// when it is sent back, the wire's has no validators, the bond page is scraped by markers.
class SeveralSourcesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        httplib::Server& http = server.server();
        for (const std::string path : {"/fed.xml", "/wire.xml", "/bonds", "/fsym", "/bsym"}) {
            http.Get(path, [this, path](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                asked.push_back(path + ' ' + req.get_header_value("If-None-Match"));
                if (statuses.count(path))
                    res.status = statuses[path];
                if (path == "/fed.xml") {
                    const std::string tag = '"' + std::to_string(qHash(bodies[path])) + '"';
                    res.set_header("ETag", tag);
                    if (req.get_header_value("If-None-Match") == tag)
                        return void(res.status = 304);
                }
                const bool page = path == "/bonds" || path == "/bsym";
                res.set_content(bodies[path].toStdString(),
                                page ? "text/html" : "application/rss+xml");
            });
        }
        server.start();

        NewsSource fed = SampleSource("F1", "Fed", server.url("/fsym?s=##+"), {"IBM", "SAP"});
        fed.Spare = "feed";
        fed.PageUrl = server.url("/fed.xml");
        NewsSource bonds = SampleSource("M1", "Bonds", server.url("/bsym?s=##+"));
        bonds.PageUrl = server.url("/bonds");
        bonds.PageMarkers = kListPageMarkers;
        bonds.SymbolPageMarkers = kListPageMarkers;
        // Like the built-in sources, the wire shares the Fed's symbol feed.
        NewsSource wire = SampleSource("W2", "Wire", fed.SymbolPageUrl);
        wire.Spare = "feed";
        wire.PageUrl = server.url("/wire.xml");
        SetSampleTable(settings, {fed, wire, bonds});
        settings.SelectedSources = {"F1", "M1", "W2"};
        settings.MakeVisible = false;
        settings.NewsCacheSize = 100;

        QObject::connect(&form, &frmGetNews::HeadlineFound, [this](const FoundHeadline& h) {
            headlines << h;
            found << QStringLiteral("%1 %2 %3")
                         .arg(h.Source, QString::fromLatin1(h.SourceId), h.Caption);
        });
        QObject::connect(&form, &frmGetNews::NewsTransferEnded,
                         [this](const QString& failure) { ends << failure; });
        QObject::connect(&form, &frmGetNews::LayoutChanged, [this] { ++stops; });
        QObject::connect(&form, &frmGetNews::SourceLayoutChanged,
                         [this](const QByteArray& id) { stoppedSources << id; });
        QObject::connect(&form, &frmGetNews::MessageRequested,
                         [this](const QString& text) { messages << text; });
    }

    void set(const std::string& path, const QByteArray& body, int status = 200)
    {
        std::lock_guard lock(mutex);
        bodies[path] = body;
        statuses[path] = status;
    }

    // What arrived at the publishers since the last call: the path and the tag sent back.
    std::vector<std::string> requests()
    {
        std::lock_guard lock(mutex);
        return std::exchange(asked, {});
    }

    QStringList cycle()
    {
        found.clear();
        ends.clear();
        form.ProcessWeb();
        EXPECT_FALSE(form.StillExecuting);
        return found;
    }

    std::mutex mutex;
    std::map<std::string, QByteArray> bodies;
    std::map<std::string, int> statuses;
    std::vector<std::string> asked;
    TestHttpServer server;
    QStringList messages;
    QStringList boxes;
    TestSeams seams{[] { return true; }, boxes};
    Settings settings;
    TempConfig config;
    frmGetNews form{settings};
    QStringList found;
    QList<FoundHeadline> headlines;
    QStringList ends;
    int stops = 0;
    QList<QByteArray> stoppedSources;
};

TEST_F(SeveralSourcesTest, EachSourceDeliversItsOwnNewsOnceInTheOrderRead)
{
    settings.Preferences.WatchWords = "rates";
    settings.Preferences.NotifyWatched = true;
    QStringList watched;
    QObject::connect(&form, &frmGetNews::WatchedHeadline,
                     [&](const QString& headline, const QString& source, const QString&, int more) {
                         watched << headline + u'/' + source + u'/' + QString::number(more);
                     });
    set("/fed.xml", rss({"Rates held", "Minutes out"}));
    set("/wire.xml", rss({"Oil up"}));
    set("/bonds", ListPage({"Gilts rally", "Bund rates"}));
    EXPECT_EQ(cycle(),
              (QStringList{"Fed F1 MINUTES OUT", "Fed F1 RATES HELD", "Bonds M1 BUND RATES",
                           "Bonds M1 GILTS RALLY", "Wire W2 OIL UP"}));
    EXPECT_EQ(requests(), (std::vector<std::string>{"/fed.xml ", "/bonds ", "/wire.xml "}));
    // One notice for the whole cycle, however many sources had watched headlines.
    EXPECT_EQ(watched, QStringList{"RATES HELD/Fed/1"});
    EXPECT_EQ(ends, (QStringList{"", "", ""}));
    EXPECT_EQ(form.LastNewsOf("F1"), "Rates held");
    EXPECT_EQ(form.LastNewsOf("W2"), "Oil up");
    EXPECT_FALSE(form.LastNewsOf("M1").isEmpty());
    EXPECT_EQ(form.LastNews(), "Rates held");
    // Each source keeps what its own publisher said.
    EXPECT_FALSE(LoadFetchState("F1").ETag.isEmpty());
    EXPECT_TRUE(LoadFetchState("W2").ETag.isEmpty());

    // The Fed has nothing new (its tag comes back, a 304); the others' news comes once.
    set("/wire.xml", rss({"Oil down", "Oil up"}));
    set("/bonds", ListPage({"Treasuries slip", "Gilts rally", "Bund rates"}));
    EXPECT_EQ(cycle(), (QStringList{"Bonds M1 TREASURIES SLIP", "Wire W2 OIL DOWN"}));
    const std::vector<std::string> second = requests();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[0], "/fed.xml ") << "the Fed's tag is sent back";
    EXPECT_EQ(second[2], "/wire.xml ");
    EXPECT_TRUE(cycle().isEmpty());
    requests();

    // One failure does not hide the others' news; the tray tip names the source that failed.
    set("/wire.xml", "<html>down</html>", 500);
    set("/bonds", ListPage({"Yields fall", "Treasuries slip"}));
    EXPECT_EQ(cycle(), QStringList{"Bonds M1 YIELDS FALL"});
    EXPECT_EQ(ends, (QStringList{"", "", "Wire: 127.0.0.1 answered with status 500"}));
    EXPECT_EQ(form.LastNewsOf("W2"), "Oil down");

    // The user's Save forgets every place.
    form.ForgetNews();
    set("/wire.xml", rss({"Oil down"}));
    EXPECT_EQ(cycle().size(), 5);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(stops, 0);
}

TEST_F(SeveralSourcesTest, AChangedLayoutStopsOnlyItsSource)
{
    set("/fed.xml", rss({"Rates held"}));
    set("/wire.xml", rss({"Oil up"}));
    set("/bonds", ListPage({"Gilts rally"}));
    ASSERT_EQ(cycle().size(), 3);
    requests();

    // The bond page's markers no longer match: the wire, read after it, still comes.
    set("/bonds", "<html>a new design</html>");
    set("/wire.xml", rss({"Oil down", "Oil up"}));
    EXPECT_EQ(cycle(), QStringList{"Wire W2 OIL DOWN"});
    EXPECT_EQ(messages, QStringList{"Web layout has changed for this news Source"});
    EXPECT_EQ(stoppedSources, QList<QByteArray>{"M1"});
    EXPECT_EQ(stops, 0) << "the schedule goes on";
    EXPECT_EQ(settings.SelectedSources, (QList<QByteArray>{"F1", "W2"}));
    requests();

    // It is not asked again; the others are.
    set("/wire.xml", rss({"Oil flat", "Oil down"}));
    EXPECT_EQ(cycle(), QStringList{"Wire W2 OIL FLAT"});
    const std::vector<std::string> third = requests();
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[1], "/wire.xml ");
    EXPECT_EQ(messages.size(), 1);

    // A source read alone stops the schedule, as before.
    settings.SelectedSources = {"M1"};
    cycle();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(stoppedSources.size(), 1);
    EXPECT_EQ(settings.SelectedSources, QList<QByteArray>{"M1"});
}

// Each source reads its symbol feed or page with the selected source's symbols; an address
// shared by two sources is read once.
TEST_F(SeveralSourcesTest, SymbolModeReadsEachSourcesSymbolPage)
{
    settings.MonitorAll = false;
    set("/fsym", rss({"IBM beats"}));
    set("/bsym", ListPage({"SAP bond"}));
    EXPECT_EQ(cycle(), (QStringList{"Fed F1 IBM BEATS", "Bonds M1 SAP BOND"}));
    const std::vector<std::string> asked = requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "/fsym ");
    EXPECT_EQ(asked[1], "/bsym ");
    EXPECT_EQ(server.requests().front(), "/fsym?s=IBM+SAP");
    EXPECT_EQ(server.requests().back(), "/bsym?s=IBM+SAP");
}

// Labels are off by default; on, each headline takes its source's label, or its id.
TEST_F(SeveralSourcesTest, EachHeadlineNamesItsSourceWhenAsked)
{
    settings.Preferences.SourceMarks = "F1:Fed:#4fa3ff,W2::#FF5050";
    set("/fed.xml", rss({"Rates held"}));
    set("/wire.xml", rss({"Oil up"}));
    set("/bonds", ListPage({"Gilts rally"}));
    cycle();
    ASSERT_EQ(headlines.size(), 3);
    for (const FoundHeadline& h : std::as_const(headlines))
        EXPECT_TRUE(h.Label.isEmpty()) << h.Caption.toStdString();
    EXPECT_EQ(headlines[0].Color, "#4fa3ff");
    EXPECT_EQ(headlines[1].Color, "");
    EXPECT_EQ(headlines[2].Color, "#ff5050");

    settings.Preferences.ShowSourceLabels = true;
    form.ForgetNews();
    headlines.clear();
    cycle();
    ASSERT_EQ(headlines.size(), 3);
    EXPECT_EQ(headlines[0].Label, "Fed");
    EXPECT_EQ(headlines[1].Label, "M1");
    EXPECT_EQ(headlines[2].Label, "W2");
    EXPECT_EQ(headlines[0].Caption, "RATES HELD") << "the tooltip's headline has no label";
}

// What the strip draws: the label before the headline in the source's colour; without a label
// the colour is the headline's once it is no longer new. Each case on a strip of its own, the
// item at its left edge.
TEST(SourceMarksOnTheStrip, TheLabelAndColourAreDrawn)
{
    const QColor normal(0x00, 0xC0, 0x00);
    const QColor fresh(0xC0, 0xC0, 0x00);
    const QColor fed(0x4f, 0xa3, 0xff);
    struct Shown
    {
        QString text;
        int label = 0; // the label's width
        int width = 0;
        std::function<int(int, int, const QColor&)> count;
        std::function<void()> age; // the item is no longer new
    };
    std::vector<std::unique_ptr<Ticker>> strips;
    const auto show = [&strips](const QString& label, const QString& color) {
        auto& ticker = *strips.emplace_back(std::make_unique<Ticker>());
        ticker.ReadProperties(PropertyBag::FromFile(":/zarvane/frmTicker.Ticker1.props"));
        ticker.resize(600, 35);
        ticker.setDirection(1);
        FoundHeadline headline{"RATES HELD", "Fed", "F1", "http://127.0.0.1:9/a"};
        headline.Label = label;
        headline.Color = color;
        ShowHeadline(ticker, headline, [] {});
        const qint16 slot = ticker.Engine().LastSlot();
        const TickerEngine::Item& item = ticker.Engine().SlotItem(slot);
        Shown shown{item.Text,
                    label.isEmpty() ? 0
                                    : QFontMetrics(ticker.Font()).horizontalAdvance(label + ": "),
                    int(item.TextWidth)};
        shown.count = [&ticker, slot](int left, int right, const QColor& color) {
            const QImage image = ticker.grab().toImage();
            const TickerEngine::Item& item = ticker.Engine().SlotItem(slot);
            int n = 0;
            for (int y = item.TextTop; y < item.TextTop + int(item.TextHeight); ++y)
                for (int x = item.Shown.TextLeft + left; x < item.Shown.TextLeft + right; ++x)
                    n += image.pixelColor(x, y).rgb() == color.rgb();
            return n;
        };
        shown.age = [&ticker, slot] {
            auto* timer = ticker.findChild<QTimer*>(QStringLiteral("tmrInterval(%1)").arg(slot));
            ASSERT_TRUE(timer);
            QMetaObject::invokeMethod(timer, "timeout");
        };
        return shown;
    };

    const Shown labelled = show("FED", "#4fa3ff");
    EXPECT_EQ(labelled.text, "FED: RATES HELD");
    EXPECT_GT(labelled.count(0, labelled.label, fed), 10);
    EXPECT_EQ(labelled.count(0, labelled.label, fresh), 0);
    EXPECT_EQ(labelled.count(labelled.label, labelled.width, fed), 0);
    EXPECT_GT(labelled.count(labelled.label, labelled.width, fresh), 20);

    // No label: the headline is new in the new colour, then in the source's.
    const Shown coloured = show("", "#4fa3ff");
    EXPECT_EQ(coloured.text, "RATES HELD");
    EXPECT_GT(coloured.count(0, coloured.width, fresh), 20);
    EXPECT_EQ(coloured.count(0, coloured.width, fed), 0);
    coloured.age();
    EXPECT_GT(coloured.count(0, coloured.width, fed), 20);
    EXPECT_EQ(coloured.count(0, coloured.width, normal), 0);

    // Neither: as before.
    const Shown plain = show("", "");
    plain.age();
    EXPECT_GT(plain.count(0, plain.width, normal), 20);
    EXPECT_EQ(plain.count(0, plain.width, fed), 0);
}

} // namespace
