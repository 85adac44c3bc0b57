/*
 * Runs a news form against a scripted local HTTP server and checks that the answer to one fetch
 * decides whether and how the next one asks. The server hands out queued answers and keeps the
 * request headers, while the fixture compares request counts around a cycle and collects the
 * form's signals. Fetch state lives in the settings store under the source's id, so a second form
 * can pick it up. The later tests call the decision functions directly and pass the time in, so
 * hours of back-off need no waiting.
 */
#include "news/PoliteFetch.h"
#include "news/frmGetNews.h"

#include "common/SampleSource.h"
#include "common/TempConfig.h"
#include "common/TestHttpServer.h"
#include "common/TestSeams.h"
#include "core/OwnFeeds.h"
#include "core/Settings.h"
#include "core/StoredValues.h"
#include "news/HttpClient.h"
#include "registry/cRegistry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <deque>
#include <mutex>

namespace {

// The id serves as title, link and guid at once, so repeating an id in a later answer means the
// same item again. Text in head lands inside the channel but before the items, which is where a
// channel-level ttl belongs.
QByteArray feedOf(const QList<QByteArray>& ids, const QByteArray& head = {})
{
    QByteArray body =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>" + head;
    for (const QByteArray& id : ids)
        body += "<item><title>Story " + id + "</title><link>/s/" + id + "</link><guid>" + id +
                "</guid></item>";
    return body + "</channel></rss>";
}

// One answer of the publisher: status, headers, body.
struct Answer
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray body;
};

// A publisher on 127.0.0.1 that answers from a script, one answer per request to /feed (the last
// one again when the script has run out), and records each request's headers.
class Publisher
{
  public:
    // Both routes are registered before the server starts. The handlers capture this and share the
    // script and the request list with the test's own calls, so each side takes the mutex.
    Publisher()
    {
        http_.server().Get("/feed", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requests_.push_back(req.headers);
            // The answer is copied because pop_front below would destroy the element it came from.
            // A script of three answers shrinks to one and then repeats that one, so back() always
            // has an element as long as no empty script is set.
            const Answer answer = script_.size() > 1 ? script_.front() : script_.back();
            if (script_.size() > 1)
                script_.pop_front();
            res.status = answer.status;
            for (const auto& [name, value] : answer.headers)
                res.set_header(name, value);
            res.set_content(answer.body.toStdString(), "application/rss+xml");
        });
        // The redirect target ignores the script and serves item 1. Its requests go into the same
        // list, so a followed redirect adds two entries to count().
        http_.server().Get("/new-home",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard lock(mutex_);
                               requests_.push_back(req.headers);
                               res.set_content(feedOf({"1"}).toStdString(), "application/rss+xml");
                           });
        http_.start();
    }

    void script(std::deque<Answer> answers)
    {
        std::lock_guard lock(mutex_);
        script_ = std::move(answers);
    }
    size_t count()
    {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    // The request index counts from the server's start, across scripts and forms. An index that
    // was not reached makes at() throw and fails the test; a header that was not sent reads
    // "(none)", which differs from one sent empty.
    std::string header(size_t request, const std::string& name)
    {
        std::lock_guard lock(mutex_);
        const auto found = requests_.at(request).find(name);
        return found == requests_.at(request).end() ? "(none)" : found->second;
    }
    QByteArray url(const std::string& path) const { return http_.url(path); }

  private:
    TestHttpServer http_;
    std::mutex mutex_;
    // Starts with one default answer, a 200 with an empty body, so a request before the first
    // script() call still finds something to return.
    std::deque<Answer> script_{{}};
    std::vector<httplib::Headers> requests_;
};

// The C locale gives English day and month names on any machine, as HTTP dates require. GMT is
// quoted in the format and printed as plain text, which is right because the time is already UTC.
std::string httpDate(qint64 secondsFromNow)
{
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                  QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toStdString();
}

// One form, one store and one publisher per test. The form is declared after the settings it
// refers to, so it is also destroyed before them.
class PoliteFetchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        NewsSource source = SampleSource("A1", "Own feed");
        source.Spare = "feed";
        source.PageUrl = publisher.url("/feed");
        SetSampleTable(settings, {source});
        // The feed goes into the source table, the list of own feeds and the store, because a
        // permanent redirect is expected to change the address in each of them.
        settings.OwnFeeds = {source};
        settings.MakeVisible = false;
        SaveOwnFeeds(settings);
        QObject::connect(&form, &frmGetNews::HeadlineFound, [this] { ++delivered; });
        QObject::connect(&form, &frmGetNews::NewsTransferEnded,
                         [this](const QString& failure) { ended << failure; });
    }

    // One cycle: whether it asked the publisher, and what it told the tray.
    struct Cycle
    {
        bool asked;
        int delivered;
        // An empty text means the transfer ended well; "(nothing)" means the form did not signal
        // an end at all.
        QString failure;
    };
    // Clears what the previous cycle left, then compares the publisher's request count before and
    // after. ProcessWeb must have finished when it returns, which the StillExecuting check
    // confirms; otherwise the counts would be read too early.
    Cycle cycle()
    {
        const size_t before = publisher.count();
        delivered = 0;
        ended.clear();
        form.ProcessWeb();
        EXPECT_FALSE(form.StillExecuting);
        return {publisher.count() > before, delivered,
                ended.isEmpty() ? "(nothing)" : ended.last()};
    }

    TempConfig config;
    Publisher publisher;
    QStringList boxes;
    TestSeams seams{[] { return true; }, boxes};
    Settings settings;
    frmGetNews form{settings};
    int delivered = 0;
    QStringList ended;
};

} // namespace

// Each case: the publisher's answers, then what the second cycle does.
TEST_F(PoliteFetchTest, WhatThePublisherSaysRulesTheNextCycle)
{
    const struct
    {
        const char* name;
        std::deque<Answer> answers;
        // The second cycle follows at once, so false means that the first answer set a pause still
        // running. A ttl counts minutes: 90 is 5400 seconds, longer than the interval, while a
        // max-age of 30 seconds is shorter and changes nothing.
        bool secondAsks;
        const char* failureHas; // in the first cycle's tray text; "" for a success
    } cases[] = {
        {"200 without a word", {{200, {}, feedOf({"1"})}}, true, ""},
        {"429 with Retry-After in seconds",
         {{429, {{"Retry-After", "3600"}}, ""}},
         false,
         "asks to wait (status 429)"},
        {"503 with Retry-After as an HTTP date",
         {{503, {{"Retry-After", httpDate(3600)}}, ""}},
         false,
         "asks to wait (status 503)"},
        {"429 with a Retry-After that is over", {{429, {{"Retry-After", "0"}}, ""}}, true, "429"},
        {"503 without Retry-After backs off", {{503, {}, ""}}, false, "503"},
        {"410 Gone", {{410, {}, ""}}, false, "is gone (410)"},
        {"max-age above the interval",
         {{200, {{"Cache-Control", "public, max-age=3600"}}, feedOf({"1"})}},
         false,
         ""},
        {"max-age below the interval",
         {{200, {{"Cache-Control", "max-age=30"}}, feedOf({"1"})}},
         true,
         ""},
        {"an RSS ttl above the interval", {{200, {}, feedOf({"1"}, "<ttl>90</ttl>")}}, false, ""},
        {"a 500 is a failure, not a pause", {{500, {}, ""}}, true, "status 500"},
    };
    for (const auto& c : cases) {
        // The cases share one form and one source id. Without clearing the stored state, the
        // hour's pause from the 429 case would keep the following case from asking.
        SaveFetchState("A1", {});
        form.ForgetNews();
        publisher.script(c.answers);
        const Cycle first = cycle();
        EXPECT_TRUE(first.asked) << c.name;
        // A success is compared exactly, so "(nothing)" fails here too. A contains() with an empty
        // text would accept any message.
        if (*c.failureHas)
            EXPECT_TRUE(first.failure.contains(QLatin1String(c.failureHas)))
                << c.name << ": " << first.failure.toStdString();
        else
            EXPECT_EQ(first.failure, "") << c.name;
        // The second answer is a plain 200 in each case, so a difference in the second cycle can
        // come only from what the first one left behind.
        publisher.script({{200, {}, feedOf({"1"})}});
        EXPECT_EQ(cycle().asked, c.secondAsks) << c.name;
    }
}

TEST_F(PoliteFetchTest, ValidatorsComeBackAndA304IsAQuietCycle)
{
    // Request numbers in this test: 0 gets the tagged page, 1 the 304, 2 the page again, 3 comes
    // from the restarted form and 4 follows ForgetNews.
    publisher.script({{200,
                       {{"ETag", "\"v1\""}, {"Last-Modified", "Sat, 02 Jan 2027 01:00:00 GMT"}},
                       feedOf({"2", "1"})},
                      {304, {{"ETag", "\"v2\""}}, ""},
                      {200, {}, feedOf({"2", "1"})}});
    const Cycle first = cycle();
    EXPECT_EQ(first.delivered, 2);
    EXPECT_EQ(publisher.header(0, "If-None-Match"), "(none)");
    // Kept to show that a 304, which has no body to read a newest item from, leaves the place in
    // the news where it was.
    const QByteArray lastNews = form.LastNews();

    const Cycle unchanged = cycle();
    EXPECT_TRUE(unchanged.asked);
    EXPECT_EQ(unchanged.delivered, 0);
    EXPECT_EQ(unchanged.failure, "") << "a 304 is no error";
    EXPECT_FALSE(form.transferError());
    EXPECT_EQ(form.LastNews(), lastNews);
    EXPECT_EQ(publisher.header(1, "If-None-Match"), "\"v1\"");
    EXPECT_EQ(publisher.header(1, "If-Modified-Since"), "Sat, 02 Jan 2027 01:00:00 GMT");

    // The 304 renewed the tag; the same items after it are not news again.
    const Cycle again = cycle();
    EXPECT_EQ(publisher.header(2, "If-None-Match"), "\"v2\"");
    EXPECT_EQ(again.delivered, 0);

    // A new start, or a form told to forget its news, asks for the whole page: the strip shows
    // nothing of what it had before.
    {
        frmGetNews restarted(settings);
        QObject::connect(&restarted, &frmGetNews::HeadlineFound, [this] { ++delivered; });
        publisher.script({{200, {}, feedOf({"2", "1"})}});
        // The restarted form is run without cycle(), so the shared counter has to be reset by
        // hand.
        delivered = 0;
        restarted.ProcessWeb();
        EXPECT_EQ(publisher.header(3, "If-None-Match"), "(none)");
        EXPECT_EQ(delivered, 2);
    }
    publisher.script({{200, {{"ETag", "\"v3\""}}, feedOf({"2", "1"})}});
    form.ForgetNews();
    EXPECT_EQ(cycle().delivered, 2);
    EXPECT_EQ(publisher.header(4, "If-None-Match"), "(none)");

    // Every request names the program and what it reads.
    for (size_t i = 0; i < publisher.count(); ++i) {
        EXPECT_EQ(publisher.header(i, "User-Agent"), HttpClient::UserAgent().toStdString());
        EXPECT_NE(publisher.header(i, "Accept").find("application/rss+xml"), std::string::npos);
        EXPECT_NE(publisher.header(i, "Accept").find("application/atom+xml"), std::string::npos);
        EXPECT_NE(publisher.header(i, "Accept").find("text/html"), std::string::npos);
    }
    EXPECT_TRUE(HttpClient::UserAgent().startsWith("Zarvane/"));
    EXPECT_TRUE(HttpClient::UserAgent().contains("(+http"));
}

// The 200 waits second in the script. A request during the quiet cycles would use it up and show
// as asked, yet the user must still be told in each cycle why nothing comes.
TEST_F(PoliteFetchTest, AGoneSourceWaitsForTheUserAndSaysSo)
{
    publisher.script({{410, {}, ""}, {200, {}, feedOf({"1"})}});
    EXPECT_TRUE(cycle().asked);
    for (int i = 0; i < 2; ++i) {
        const Cycle quiet = cycle();
        EXPECT_FALSE(quiet.asked);
        EXPECT_TRUE(quiet.failure.contains("is gone (410)")) << quiet.failure.toStdString();
    }
    // Kept across a restart of the form.
    {
        // A second form on the same settings has no memory of the 410 of its own; it can know of
        // it only through the stored state.
        frmGetNews restarted(settings);
        const size_t before = publisher.count();
        restarted.ProcessWeb();
        EXPECT_EQ(publisher.count(), before);
    }
    // Lifts the stored verdict, so the next cycle asks again and receives the one item of the
    // waiting 200.
    form.ResumeGoneSource();
    const Cycle resumed = cycle();
    EXPECT_TRUE(resumed.asked);
    EXPECT_EQ(resumed.delivered, 1);
}

TEST_F(PoliteFetchTest, APermanentRedirectMovesAnOwnFeedATemporaryOneDoesNot)
{
    const std::string target = publisher.url("/new-home").toStdString();
    publisher.script({{302, {{"Location", target}}, ""}});
    // One headline shows that the redirect was followed, since item 1 comes from the new address
    // and the 302 itself has no body.
    EXPECT_EQ(cycle().delivered, 1);
    EXPECT_EQ(settings.Selected().PageUrl, publisher.url("/feed")) << "a 302 moved the feed";

    for (const int code : {301, 308}) {
        // The 301 round leaves both copies at the new address. They go back to /feed before the
        // 308 round, or the scripted redirect would not be requested.
        settings.NewsSources[1].PageUrl = settings.OwnFeeds[0].PageUrl = publisher.url("/feed");
        publisher.script({{code, {{"Location", target}}, ""}});
        // The earlier round already delivered item 1. Unless the form forgets it, the same item
        // would not count as news and delivered would be 0.
        form.ForgetNews();
        EXPECT_EQ(cycle().delivered, 1) << code;
        EXPECT_EQ(settings.Selected().PageUrl, publisher.url("/new-home")) << code;
        // Loading into an empty table proves that the new address reached the store and not just
        // the settings in memory.
        NewsSourceTable stored;
        LoadOwnFeeds(stored);
        ASSERT_EQ(stored.OwnFeeds.size(), 1);
        EXPECT_EQ(stored.OwnFeeds[0].PageUrl, publisher.url("/new-home")) << code;
    }

    // The maker's sources keep the address their table gives.
    NewsSource maker = SampleSource("07", "Maker");
    maker.Spare = "feed";
    maker.PageUrl = publisher.url("/feed");
    SetSampleTable(settings, {maker});
    form.ForgetNews();
    publisher.script({{301, {{"Location", target}}, ""}});
    EXPECT_EQ(cycle().delivered, 1);
    EXPECT_EQ(settings.Selected().PageUrl, publisher.url("/feed"));
}

// The decisions alone, with the clock in the test's hand.
TEST(PoliteFetchRules, BackOffDoublesToFourHoursAndASuccessResetsIt)
{
    const QByteArray address = "http://127.0.0.1/feed";
    FetchState state;
    HttpResult busy;
    // The transfer itself worked, so the verdict has to come from the status. The header names no
    // Retry-After, which leaves the length of the pause to the back-off.
    busy.Ok = true;
    busy.Status = "503";
    busy.Header = "HTTP/1.1 503 Busy\r\n";
    qint64 now = 1'000'000;
    QList<qint64> pauses;
    // Each round answers 503 at the very second the previous pause ends. With an interval of 300
    // the pauses double up to 9600; the next would be 19200 and is held at 14400, four hours.
    // NotBefore itself is already allowed, one second earlier is not.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PoliteFetch::Record(state, address, busy, now, 300),
                  PoliteFetch::Verdict::Throttled);
        pauses << state.NotBefore - now;
        EXPECT_FALSE(PoliteFetch::MayAsk(state, address, now + pauses.last() - 1));
        EXPECT_TRUE(PoliteFetch::MayAsk(state, address, now + pauses.last()));
        now = state.NotBefore;
    }
    EXPECT_EQ(pauses,
              (QList<qint64>{300, 600, 1200, 2400, 4800, 9600, 14400, 14400, 14400, 14400}));

    HttpResult fine;
    fine.Ok = true;
    fine.Status = "200";
    fine.Header = "HTTP/1.1 200 OK\r\n";
    EXPECT_EQ(PoliteFetch::Record(state, address, fine, now, 300), PoliteFetch::Verdict::Fresh);
    EXPECT_EQ(state.BackOff, 0);
    EXPECT_TRUE(PoliteFetch::MayAsk(state, address, now));
    // The same 503 now costs 300 seconds again instead of 14400, because the success set the
    // back-off to 0.
    PoliteFetch::Record(state, address, busy, now, 300);
    EXPECT_EQ(state.NotBefore - now, 300);

    // Verdicts of another address do not hold for this one.
    EXPECT_TRUE(PoliteFetch::MayAsk(state, "http://127.0.0.1/other", now));
}

TEST(PoliteFetchRules, RetryAfterAndMaxAgeAndTtlAsPublishersWriteThem)
{
    // The dates in the table are measured from this moment, 01:00 UTC: 01:30 gives 1800 seconds
    // and 02:00 gives 3600.
    const qint64 now =
        QDateTime(QDate(2027, 1, 2), QTime(1, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const struct
    {
        const char* value;
        // Zero and -1 differ: 0 is a valid answer that asks for no wait, -1 means that no usable
        // value was found, as for an empty text, a word or a negative number.
        qint64 seconds;
    } retry[] = {
        {"120", 120},
        {" 0 ", 0},
        {"-5", -1},
        {"", -1},
        {"soon", -1},
        {"Sat, 02 Jan 2027 01:30:00 GMT", 1800},
        {"Sat, 02 Jan 2027 00:30:00 GMT", 0}, // a date that is past
        {"Sat, 02 Jan 2027 02:00:00 +0000", 3600},
    };
    for (const auto& r : retry)
        EXPECT_EQ(PoliteFetch::RetryAfter(r.value, now), r.seconds) << r.value;

    EXPECT_EQ(PoliteFetch::MaxAge("public, max-age=600"), 600);
    EXPECT_EQ(PoliteFetch::MaxAge("Max-Age=\"60\", must-revalidate"), 60);
    // Unlike RetryAfter, a missing or negative age reads as 0 here, so it cannot lengthen a pause.
    EXPECT_EQ(PoliteFetch::MaxAge("no-cache"), 0);
    EXPECT_EQ(PoliteFetch::MaxAge("max-age=-1"), 0);

    EXPECT_EQ(PoliteFetch::FeedTtl(feedOf({"1"}, "<ttl>15</ttl>")), 15 * 60);
    EXPECT_EQ(PoliteFetch::FeedTtl(feedOf({"1"}, "<ttl>soon</ttl>")), 0);
    EXPECT_EQ(PoliteFetch::FeedTtl(feedOf({"1"})), 0);
    // Only the channel's own ttl counts; one inside an item is ignored.
    EXPECT_EQ(PoliteFetch::FeedTtl("<rss><channel><item><ttl>5</ttl></item></channel></rss>"), 0);
}

TEST(PoliteFetchRules, TheStoredFormReadsBackAndNewStoresHaveTheDefault)
{
    TempConfig config;
    EXPECT_EQ(LoadFetchState("A1"), FetchState{});
    // Blanks, a line break and a percent sign in what a publisher sent come back as they were.
    const FetchState state{"http://127.0.0.1/f?a=1 2",
                           "W/\"x 1%\"\n",
                           "Sat, 02 Jan 2027 01:00:00 GMT",
                           1798851600,
                           600,
                           true};
    SaveFetchState("A1", state);
    // Both sources share one stored value with a line for each. Clearing A1 below must leave this
    // line alone, and clearing the last source removes the value itself.
    SaveFetchState("07", {"http://127.0.0.1/g", "", "", 5, 0, false});
    EXPECT_EQ(LoadFetchState("A1"), state);
    EXPECT_EQ(LoadFetchState("07").NotBefore, 5);
    EXPECT_EQ(LoadFetchState("MW"), FetchState{});
    SaveFetchState("A1", {});
    EXPECT_EQ(LoadFetchState("A1"), FetchState{});
    EXPECT_EQ(LoadFetchState("07").Address, "http://127.0.0.1/g");
    SaveFetchState("07", {});
    QList<QByteArray> names;
    int count = 0;
    ASSERT_TRUE(OpenSettingsKey().EnumerateValues(names, count));
    EXPECT_FALSE(names.contains(StoredName(Stored::FetchStates))) << "an empty value was left";

    // What does not read takes its default; the other lines stay.
    const QByteArray text = "A1 - - - junk -3 yes\ngarbage\n07 x\n";
    EXPECT_EQ(FetchStateIn(text, "A1"), FetchState{});
    EXPECT_EQ(FetchStateIn(text, "07").Address, "x");
    // Storing a default state drops the source's line. The unreadable line is passed through
    // untouched and in its place.
    EXPECT_EQ(WithFetchState(text, "A1", {}), "garbage\n07 x\n");
}
