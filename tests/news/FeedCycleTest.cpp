#include "news/frmGetNews.h"

#include "app/StripDelivery.h"

#include "common/SampleSource.h"
#include "common/TempConfig.h"
#include "common/TestHttpServer.h"
#include "common/TestSeams.h"
#include "core/Settings.h"
#include "news/HeadlineToolTip.h"
#include "ticker/Ticker.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

struct Entry
{
    const char* guid; // empty: the item has none
    const char* title;
    const char* link;
};

QByteArray rss(const QList<Entry>& entries)
{
    QByteArray body = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>";
    for (const Entry& e : entries) {
        body += QByteArray("<item><title>") + e.title + "</title><link>" + e.link + "</link>";
        if (*e.guid)
            body += QByteArray("<guid>") + e.guid + "</guid>";
        body += "</item>";
    }
    return body + "</channel></rss>";
}

class FeedCycleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {

        httplib::Server& http = server.server();
        http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/feeds/markets.xml");
        });
        http.Get("/feeds/markets.xml", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = status;
            res.set_content(body.toStdString(), "application/rss+xml");
        });
        http.Get("/sym", [](const httplib::Request& req, httplib::Response& res) {
            const std::string s = req.get_param_value("s");
            if (s == "GONE")
                res.status = 404;
            if (s == "HTML")
                return res.set_content("<html><p>quote</p></html>", "text/html");
            if (s == "NONE")
                return res.set_content(rss({}).toStdString(), "application/rss+xml");
            const char* title = s == "BAD" ? "Symbol not found" : "Headline";
            res.set_content(rss({{"", title, "/a"}}).toStdString(), "application/rss+xml");
        });
        server.start();

        NewsSource source = SampleSource("F1", "Feed", server.url("/sym?s=##+"));
        source.Spare = " Feed ";
        source.PageUrl = server.url("/moved");
        source.InvalidSymbolText = "symbol NOT FOUND";
        SetSampleTable(settings, {source});
        settings.MakeVisible = false;

        settings.NewsCacheSize = 100;
        ticker.setCache(100);
        QObject::connect(&ticker, &Ticker::PropertyChanged, [this](const QString& name) {
            if (name == QLatin1String("Caption"))
                captionSlots.append(ticker.Engine().LastSlot());
        });
        QObject::connect(&form, &frmGetNews::LayoutChanged, [this] { ++layoutChanges; });
        QObject::connect(&form, &frmGetNews::MessageRequested,
                         [this](const QString& text) { messages << text; });
    }

    void setFeed(const QByteArray& text, int code = 200)
    {
        std::lock_guard lock(mutex);
        body = text;
        status = code;
    }

    // "TEXT link" for each headline delivered since the last call.
    QStringList delivered()
    {
        QStringList out;
        for (qint16 slot : std::as_const(captionSlots)) {
            const TickerEngine::Item& item = ticker.Engine().SlotItem(slot);
            out << item.Text + u' ' + item.Link;
        }
        captionSlots.clear();
        return out;
    }

    QString link(const char* path) const { return QString::fromLatin1(server.url(path)); }

    std::mutex mutex;
    QByteArray body;
    int status = 200;
    TestHttpServer server;
    QStringList messages;
    QStringList boxes; // none: the form only asks for its messages
    TestSeams seams{[] { return true; }, boxes};
    int layoutChanges = 0;
    Settings settings;
    Ticker ticker;
    QList<qint16> captionSlots;
    // What the publishers said goes to a store of the test's own.
    TempConfig config;
    frmGetNews form{settings};
    const QMetaObject::Connection delivered_ =
        QObject::connect(&form, &frmGetNews::HeadlineFound,
                         [this](const FoundHeadline& h) { ShowHeadline(ticker, h, [] {}); });
};

} // namespace

TEST_F(FeedCycleTest, NewItemsAcrossCycles)
{
    // Relative links resolve against the address the redirect led to.
    setFeed(rss({{"g3", "Third", "story/3"}, {"", "Second", "/story/2"}, {"", "First", "one"}}));
    form.ProcessWeb();
    EXPECT_EQ(delivered(), (QStringList{"FIRST " + link("/feeds/one"), "SECOND " + link("/story/2"),
                                        "THIRD " + link("/feeds/story/3")}));
    EXPECT_EQ(form.LastNews(), "g3");

    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());

    // The top item re-titled keeps its guid; an old item moved up is not new either.
    setFeed(rss({{"g4", "Fourth", "/4"},
                 {"", "Second", "/story/2"},
                 {"g3", "Third, updated", "/story/3b"},
                 {"", "First", "one"}}));
    form.ProcessWeb();
    EXPECT_EQ(delivered(), QStringList{"FOURTH " + link("/4")});
    EXPECT_EQ(form.LastNews(), "g4");

    // An empty feed is an ordinary cycle and keeps the place.
    setFeed(rss({}));
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(form.LastNews(), "g4");

    // The settings dialog empties LastNews: the whole feed comes again.
    setFeed(rss({{"g4", "Fourth", "/4"}, {"", "Second", "/story/2"}}));
    form.ForgetNews();
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 2);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(layoutChanges, 0);
    EXPECT_FALSE(form.transferError());
}

// A 503 without Retry-After pauses the source; an error of the server does not.
TEST_F(FeedCycleTest, AnOutageIsAFailedTransfer)
{
    setFeed("<html>Internal Server Error</html>", 500);
    form.ProcessWeb();
    EXPECT_FALSE(form.StillExecuting);
    EXPECT_TRUE(form.LastNews().isEmpty());
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(layoutChanges, 0);

    setFeed(rss({{"", "Back", "/b"}}));
    form.ProcessWeb();
    EXPECT_EQ(delivered(), QStringList{"BACK " + link("/b")});
    EXPECT_FALSE(form.transferError());
}

// A big cycle hands on only what the ring can show: its newest items that are not hidden, in the
// order of delivery; the rest still counts as seen.
TEST_F(FeedCycleTest, ABigCycleDeliversWhatTheRingShows)
{
    QList<Entry> entries;
    QList<QByteArray> keep; // the texts must outlive the entries
    for (int i = 30; i >= 1; --i)
        keep << "g" + QByteArray::number(i)
             << (i % 3 == 0 ? "Crypto " : "Item ") + QByteArray::number(i);
    for (int i = 0; i < keep.size(); i += 2)
        entries.append({keep[i].constData(), keep[i + 1].constData(), "/s"});
    settings.Preferences.HideWords = "crypto";
    settings.NewsCacheSize = 5;
    ticker.setCache(5);
    setFeed(rss(entries));
    form.ProcessWeb();
    QStringList texts;
    for (const QString& shown : delivered())
        texts << shown.section(u' ', 0, 1);
    EXPECT_EQ(texts, (QStringList{"ITEM 23", "ITEM 25", "ITEM 26", "ITEM 28", "ITEM 29"}));
    EXPECT_EQ(form.LastNews(), "g30");

    // The items left out were seen: one old item moved to the top is not new.
    entries.prepend({"g7", "Item 7", "/s"});
    setFeed(rss(entries));
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
}

// The schedule goes on and the tray tip says why; the place in the feed is kept.
TEST_F(FeedCycleTest, ABodyThatIsNoFeedIsAFailedCycle)
{
    QStringList failures;
    QObject::connect(&form, &frmGetNews::NewsTransferEnded,
                     [&](const QString& failure) { failures << failure; });
    setFeed(rss({{"g1", "First", "/1"}}));
    form.ProcessWeb();
    EXPECT_EQ(delivered().size(), 1);
    for (const QByteArray& page : {QByteArray("<html><body>Moved to our new site</body></html>"),
                                   QByteArray("<rss><channel><item><title>cut"),
                                   QByteArray("<rss><channel><Item><Title>x</Title></Item>")}) {
        setFeed(page);
        form.ProcessWeb();
        EXPECT_TRUE(delivered().isEmpty());
        EXPECT_FALSE(form.StillExecuting);
    }
    EXPECT_EQ(failures,
              (QStringList{"", "The source does not hold a feed", "The source does not hold a feed",
                           "The source does not hold a feed"}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(layoutChanges, 0);
    EXPECT_EQ(form.LastNews(), "g1");

    setFeed(rss({{"g2", "Second", "/2"}, {"g1", "First", "/1"}}));
    form.ProcessWeb();
    EXPECT_EQ(delivered(), QStringList{"SECOND " + link("/2")});
}

TEST_F(FeedCycleTest, CheckSymbolsReadsTheSymbolFeed)
{
    EXPECT_TRUE(form.CheckSymbols("IBM"));
    EXPECT_FALSE(form.CheckSymbols("BAD"));  // holds the invalid-symbol text
    EXPECT_FALSE(form.CheckSymbols("NONE")); // no items
    EXPECT_FALSE(form.CheckSymbols("HTML")); // not a feed
    EXPECT_FALSE(form.CheckSymbols("GONE")); // 404 with a feed body
    EXPECT_FALSE(form.StillExecuting);
}

// A feed item's description shows under its headline in the tooltip; a description edited by
// the publisher is the same item and comes no second time.
TEST_F(FeedCycleTest, DescriptionsShowUnderTheHeadline)
{
    const QByteArray words = QByteArray("Rates held at four percent ").repeated(4);
    const auto feed = [&](const QByteArray& description) {
        return "<rss><channel><item><title>Fed holds</title><link>/fed</link><guid>f1</guid>"
               "<description>&lt;p&gt;" +
               description + "&lt;/p&gt;</description></item></channel></rss>";
    };
    setFeed(feed(words));
    form.ProcessWeb();
    ASSERT_EQ(delivered().size(), 1);
    const QString tip = ticker.ItemToolTip(ticker.Engine().LastSlot());
    const QStringList lines = tip.split(u'\n');
    ASSERT_GE(lines.size(), 4) << tip.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("FED HOLDS"));
    EXPECT_EQ(lines[1] + u' ' + lines[2], QString::fromLatin1(words).trimmed());
    for (const QString& line : lines.mid(1, 2))
        EXPECT_LE(line.size(), ToolTipLine) << line.toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Feed, arrived "))) << tip.toStdString();

    setFeed(feed("Rates held, the statement says"));
    form.ProcessWeb();
    EXPECT_TRUE(delivered().isEmpty());
}
