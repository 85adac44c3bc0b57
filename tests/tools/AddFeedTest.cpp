/*
 * Runs the add-feed command against a local web server and checks its exit status, its two output
 * streams and the own feeds left in the store. The fixture serves two feeds, pages that link to
 * them in different ways, and addresses that fail. In the table test, each case gets a new
 * configuration folder with one feed imported beforehand, so an accepted feed becomes OwnFeed2.
 * Refused cases must leave the stored list exactly as it was.
 */
#include "tools/SettingsTool.h"

#include "common/TestHttpServer.h"
#include "core/OwnFeeds.h"
#include "tools/ToolProfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray Rss =
    R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Rates</title>)"
    R"(<item><title>Rates held</title><link>https://bank.example/1</link></item>)"
    R"(</channel></rss>)";
const QByteArray Atom = R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Desk</title>)"
                        R"(<entry><title>Bonds</title><id>urn:1</id></entry></feed>)";

// The page has a title of its own, Bank, which appears in no expected result: a feed must be named
// by the argument, the link's title or the host, not by the page.
QByteArray Page(const QByteArray& head)
{
    return "<!DOCTYPE html><html><head><title>Bank</title>" + head +
           "</head><body><p>News</p></body></html>";
}

// The own feeds as the store holds them: name and address.
QList<QPair<QByteArray, QByteArray>> StoredFeeds()
{
    // The table is new on each call and filled from the store that XDG_CONFIG_HOME points to at
    // that moment, so call this only after the case has set the variable.
    NewsSourceTable table;
    LoadOwnFeeds(table);
    QList<QPair<QByteArray, QByteArray>> feeds;
    for (const NewsSource& feed : std::as_const(table.OwnFeeds))
        feeds.append({feed.Name, feed.PageUrl});
    return feeds;
}

class AddFeed : public Profile
{
  protected:
    void SetUp() override
    {
        Profile::SetUp();
        server_.serve("/feed.xml", Rss, "application/rss+xml");
        server_.serve("/desk/feeds/atom.xml", Atom, "application/atom+xml");
        server_.serve("/one.html", Page(R"(<link rel="alternate" type="application/rss+xml" )"
                                        R"(title="Rates" href="/feed.xml">)"));
        // The href has no leading slash and the page lies at the root, so it resolves to
        // /feed.xml. The link has no title, which leaves the host as the name.
        server_.serve("/untitled.html",
                      Page(R"(<link rel="alternate" type="application/rss+xml" href="feed.xml">)"));
        // Upper-case tag and attribute names, a rel with two words, and an href that only works
        // relative to /desk/: feeds/atom.xml becomes /desk/feeds/atom.xml.
        server_.serve("/desk/index.html",
                      Page(R"(<LINK REL="alternate stylesheet" TYPE="application/atom+xml" )"
                           R"(HREF="feeds/atom.xml" TITLE="Desk">)"));
        // The second title ends in U+202E, which reverses the direction of the text after it. The
        // tool has to print a question mark in its place, hence "Desk?" in the expected list.
        server_.serve("/two.html", Page(R"(<link rel="alternate" type="application/rss+xml" )"
                                        R"(title="Rates" href="/feed.xml">)"
                                        R"(<link rel="alternate" type="application/atom+xml" )"
                                        R"(title="Desk&#x202E;" href="desk/feeds/atom.xml">)"));
        server_.serve("/none.html", Page("<link rel=\"stylesheet\" href=\"/s.css\">"));
        // The link promises a feed but leads to a web page without one. The expected error
        // therefore names /none.html, the address that was read last, and not this page.
        server_.serve("/lost.html", Page(R"(<link rel="alternate" type="application/rss+xml" )"
                                         R"(href="/none.html">)"));
        // This route is set on the underlying httplib server because the answer needs a status
        // other than success.
        server_.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("down", "text/plain");
        });
        server_.start();
    }

    QByteArray Url(const std::string& path) const { return server_.url(path); }

    TestHttpServer server_;
};

TEST_F(AddFeed, AFeedOrTheOneFeedOfAPageIsAddedAndNothingElseIs)
{
    // No server is expected on this local port, so the connection itself fails and there is no
    // HTTP status to report.
    const QByteArray refused = "http://127.0.0.1:9/feed.xml";
    struct Case
    {
        const char* name;
        QList<QByteArray> arguments;
        int status;
        QByteArray out;    // the whole of it
        QByteArray err;    // what it starts with
        QByteArray stored; // the address added, empty when none is
    };
    const Case cases[] = {
        {"a feed's address, with a name",
         {Url("/feed.xml"), "Mine"},
         0,
         "added Mine as OwnFeed2: " + Url("/feed.xml") + "\n",
         "",
         Url("/feed.xml")},
        {"a page naming one feed takes it, with the link's title",
         {Url("/one.html")},
         0,
         "added Rates as OwnFeed2: " + Url("/feed.xml") + "\n",
         "",
         Url("/feed.xml")},
        {"an untitled link, and no name given: the host",
         {Url("/untitled.html")},
         0,
         "added 127.0.0.1 as OwnFeed2: " + Url("/feed.xml") + "\n",
         "",
         Url("/feed.xml")},
        {"a relative link is resolved against the page",
         {Url("/desk/index.html"), "Desk"},
         0,
         "added Desk as OwnFeed2: " + Url("/desk/feeds/atom.xml") + "\n",
         "",
         Url("/desk/feeds/atom.xml")},
        {"a page naming two: both are listed, neither taken",
         {Url("/two.html")},
         1,
         "",
         "zarvane-settings: " + Url("/two.html") +
             " is a web page that names 2 feeds: give the address of the one you mean, nothing "
             "was written\n  " +
             Url("/feed.xml") + "  Rates\n  " + Url("/desk/feeds/atom.xml") + "  Desk?\n",
         ""},
        {"a page naming none",
         {Url("/none.html")},
         1,
         "",
         "zarvane-settings: " + Url("/none.html") + ": This address holds no RSS or Atom feed: ",
         ""},
        {"a page whose one feed is none",
         {Url("/lost.html")},
         1,
         "",
         "zarvane-settings: " + Url("/none.html") + ": This address holds no RSS or Atom feed: ",
         ""},
        {"a failing server",
         {Url("/broken")},
         1,
         "",
         "zarvane-settings: " + Url("/broken") +
             ": The feed address answered with status 500, nothing was written\n",
         ""},
        {"no server",
         {refused},
         1,
         "",
         "zarvane-settings: " + refused + ": The feed could not be downloaded: ",
         ""},
        {"not a web address",
         {"ftp://127.0.0.1/feed.xml"},
         1,
         "",
         "zarvane-settings: The feed address must be an http or https address, nothing was "
         "written\n",
         ""},
        {"a feed in the list already",
         {Url("/one.html"), "Again"},
         1,
         "",
         "zarvane-settings: This feed is in the list already as Known, nothing was written\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // An accepted feed needs another address in the list, or it would be refused as a
        // duplicate. The refused cases start with /feed.xml stored, which is what the last one
        // runs into by way of /one.html. The fixture sets up no route for /known.xml, as importing
        // does not need the feed to answer.
        const QByteArray known = c.stored.isEmpty() ? Url("/feed.xml") : Url("/known.xml");
        ASSERT_EQ(Run({"import-opml", "-"}, R"(<opml version="2.0"><body><outline text="Known" )"
                                            R"(xmlUrl=")" +
                                                known + R"("/></body></opml>)"),
                  0)
            << err_.constData();
        // Taken after the import, so it already holds Known and shows only what add-feed changes.
        const auto before = StoredFeeds();

        QList<QByteArray> arguments{"add-feed"};
        arguments += c.arguments;
        EXPECT_EQ(Run(arguments), c.status) << err_.constData();
        EXPECT_EQ(out_, c.out);
        // Only the start is compared, because some messages go on with details from the parser or
        // the network. An empty prefix matches any text, so successful cases put no condition on
        // this stream.
        EXPECT_TRUE(err_.startsWith(c.err)) << err_.constData();
        if (c.status != 0) {
            EXPECT_TRUE(err_.contains("nothing was written")) << err_.constData();
        }

        auto expected = before;
        if (!c.stored.isEmpty()) {
            // Cuts the name out of the expected output: "added " is 6 characters long, and in
            // "added Mine as OwnFeed2" the " as " starts at 10, which leaves 4 characters, "Mine".
            // The first " as " counts, so a name in the table must not contain one.
            const QByteArray name = c.out.mid(6, c.out.indexOf(" as ") - 6);
            expected.append({name, c.stored});
        }
        // The lists are compared in order, so a new feed must also come last.
        EXPECT_EQ(StoredFeeds(), expected);
    }
}

TEST_F(AddFeed, AFullListIsRefusedBeforeAskingAnyone)
{
    QByteArray opml = "<opml version=\"2.0\"><body>";
    // Each feed needs its own address, since an import skips those already in the list and the
    // list would not fill up.
    for (int i = 0; i < MaxOwnFeeds; ++i)
        opml += "<outline text=\"F" + QByteArray::number(i) + "\" xmlUrl=\"https://f.example/" +
                QByteArray::number(i) + "\"/>";
    ASSERT_EQ(Run({"import-opml", "-"}, opml + "</body></opml>"), 0) << err_.constData();
    EXPECT_EQ(Run({"add-feed", Url("/feed.xml")}), 1);
    // The limit is spelled out in this text, so it has to be changed together with MaxOwnFeeds.
    EXPECT_EQ(err_, "zarvane-settings: Zarvane keeps at most 99 feeds of your own, nothing was "
                    "written\n");
    // The server is running and would deliver the feed; an empty request log shows that the limit
    // is checked before any download.
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(StoredFeeds().size(), MaxOwnFeeds);
    // Wrong use gives 2 even though the list is still full, so the arguments are counted before
    // the store is looked at.
    EXPECT_EQ(Run({"add-feed"}), 2);
    EXPECT_EQ(Run({"add-feed", Url("/feed.xml"), "A", "B"}), 2);
}

} // namespace
