#include "core/OwnFeeds.h"

#include "core/NewsSourceUpdate.h"
#include "core/UpdateFile.h"

#include <gtest/gtest.h>

namespace {

NewsSource Maker(const QByteArray& id)
{
    NewsSource source;
    source.Id = id;
    source.Name = "Maker " + id;
    SizeSymbols(source);
    return source;
}

// Two maker sources, then the feeds given.
NewsSourceTable Table(const QList<FeedEntry>& feeds = {})
{
    NewsSourceTable table;
    table.NewsSources = {NewsSource{}, Maker("01"), Maker("02")};
    table.NewsSourceCount = 2;
    table.SelectedSource = 1;
    table.SelectedSourceId = "01";
    for (const FeedEntry& feed : feeds)
        AddOwnFeed(table, feed);
    return table;
}

const FeedEntry Rates{"Rates", "https://bank.example/rates.xml", ""};
const FeedEntry Quotes{"Quotes", "http://quotes.example/rss", "http://quotes.example/rss?s=##"};

} // namespace

TEST(OwnFeeds, AreFeedSourcesInTheSlotsAfterTheMakers)
{
    NewsSourceTable table = Table({Rates, Quotes});
    ASSERT_EQ(table.LastSlot(), 4);
    const NewsSource& quotes = *table.At(4);
    EXPECT_EQ(quotes.Id, "A1");
    EXPECT_EQ(table.At(3)->Id, "A0");
    EXPECT_TRUE(IsFeedSource(quotes));
    EXPECT_EQ(quotes.PageUrl, "http://quotes.example/rss");
    // The symbol page template of every source: "##" and the separator after it.
    EXPECT_EQ(quotes.SymbolPageUrl, "http://quotes.example/rss?s=##,");
    EXPECT_EQ(quotes.Symbols.size(), 10);
    EXPECT_EQ(EntryOf(quotes), Quotes);
    EXPECT_EQ(table.At(5), nullptr);
    EXPECT_EQ(table.At(0), nullptr);

    table.SelectedSourceId = "A1";
    ASSERT_TRUE(SelectOwnFeed(table));
    EXPECT_EQ(&table.Selected(), table.At(4));
}

TEST(OwnFeeds, IdsNeverMeetTheMakers)
{
    for (const QByteArray id : {"00", "01", "99", "A", "A0B", "a0", "0A"})
        EXPECT_FALSE(IsOwnFeedId(id)) << id.constData();
    for (const QByteArray id : {"A0", "Z9", "M5"})
        EXPECT_TRUE(IsOwnFeedId(id)) << id.constData();

    // A removed feed's id is free again; the others keep theirs.
    NewsSourceTable table = Table({Rates, Quotes});
    ASSERT_TRUE(RemoveOwnFeed(table, "A0"));
    EXPECT_FALSE(RemoveOwnFeed(table, "A0"));
    EXPECT_EQ(table.At(3)->Id, "A1");
    EXPECT_EQ(AddOwnFeed(table, Rates), "A0");

    NewsSourceTable full = Table();
    for (int i = 0; i < MaxOwnFeeds; ++i)
        EXPECT_TRUE(IsOwnFeedId(AddOwnFeed(full, Rates)));
    EXPECT_TRUE(AddOwnFeed(full, Rates).isEmpty());
    EXPECT_EQ(full.OwnFeeds.size(), MaxOwnFeeds);
}

TEST(OwnFeeds, TheSelectionFollowsItsRecordWhenAFeedGoes)
{
    NewsSourceTable table = Table({Rates, Quotes});
    table.SelectedSourceId = "A1";
    table.SelectedSource = 4;
    RemoveOwnFeed(table, "A0");
    EXPECT_EQ(table.SelectedSource, 3);
    EXPECT_EQ(table.Selected().Id, "A1");
}

// The maker's update replaces its own table, however many slots it sends, and never the user's.
TEST(OwnFeeds, AnUpdateLeavesThemAndTheirSelection)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        qint16 count;
    };
    const Case cases[] = {
        {"fewer sources", "[url]\r\n1\r\n[end]\r\n[url1]\r\n1@@05@@Five@@@@@@@@@@@@@@\r\n[end]\r\n",
         1},
        {"more sources", "[url]\r\n3\r\n[end]\r\n[url3]\r\n1@@07@@Seven@@@@@@@@@@@@@@\r\n[end]\r\n",
         3},
        {"no source at all", "[url]\r\n0\r\n[end]\r\n", 0},
    };
    for (const Case& c : cases) {
        NewsSourceTable table = Table({Rates, Quotes});
        table.OwnFeeds[1].Symbols[0] = "IBM";
        const QList<NewsSource> own = table.OwnFeeds;
        table.SelectedSourceId = "A1";
        table.SelectedSource = 4;
        ApplyNewsSources(table, c.file, ReadUpdateFile(c.file));
        EXPECT_EQ(table.NewsSourceCount, c.count) << c.name;
        EXPECT_EQ(table.OwnFeeds, own) << c.name;
        EXPECT_EQ(table.SelectedSource, c.count + 2) << c.name;
        EXPECT_EQ(table.Selected().Id, "A1") << c.name;
        EXPECT_EQ(table.SelectedSourceId, "A1") << c.name;
    }

    // A choice nobody has any more still falls to the maker's first source.
    NewsSourceTable table = Table({Rates});
    table.SelectedSourceId = "B7";
    const QByteArray file = "[message]\r\nhi\r\n[end]\r\n";
    ApplyNewsSources(table, file, ReadUpdateFile(file));
    EXPECT_EQ(table.SelectedSource, 1);
    EXPECT_EQ(table.SelectedSourceId, "01");
}

TEST(OwnFeeds, EntriesAreCleanedAndChecked)
{
    struct Case
    {
        FeedEntry given;
        FeedEntry clean;
        QString problem;
    };
    const Case cases[] = {
        {{"  My\tfeed  ", " https://x.example/f ", ""}, {"My feed", "https://x.example/f", ""}, {}},
        {{"A@@@@B@", "https://x.example/f@", "https://x.example/u@x/##@@"},
         {"A@B", "https://x.example/f%40", "https://x.example/u@x/##%40%40"},
         {}},
        {{"Caf\xC3\xA9", "https://x.example/caf\xC3\xA9", "https://x.example/q?s=##&l=\xC3\xA9"},
         {"Caf\xC3\xA9", "https://x.example/caf%C3%A9", "https://x.example/q?s=##&l=%C3%A9"},
         {}},
        {{" ", "https://x.example/f", ""},
         {"", "https://x.example/f", ""},
         "The feed needs a name"},
        {{"F", "ftp://x.example/f", ""},
         {"F", "ftp://x.example/f", ""},
         "The feed address must be an http or https address"},
        {{"F", "x.example/f", ""},
         {"F", "x.example/f", ""},
         "The feed address must be an http or https address"},
        {{"F", "https://x.example/a@@b", ""},
         {"F", "https://x.example/a@@b", ""},
         "The feed address must be an http or https address"},
        {{"F", "https://x.example/f", "https://x.example/q?s=IBM"},
         {"F", "https://x.example/f", "https://x.example/q?s=IBM"},
         "The address for symbols must hold ## where the symbols go"},
        {{"F", "https://x.example/f", "file:///##"},
         {"F", "https://x.example/f", "file:///##"},
         "The address for symbols must be an http or https address"},
    };
    for (const Case& c : cases) {
        const FeedEntry clean = CleanFeedEntry(c.given);
        EXPECT_EQ(clean, c.clean) << c.given.Name.constData();
        EXPECT_EQ(FeedEntryProblem(clean), c.problem) << c.given.Name.constData();
    }
}

TEST(OwnFeeds, ImportAddsNewUsableFeedsAsFarAsTheyFit)
{
    NewsSourceTable table = Table({Rates});
    const FeedImport import = ImportFeeds(table, {Quotes,
                                                  {"Again", " https://bank.example/rates.xml", ""},
                                                  {"Bad", "gopher://x.example/", ""},
                                                  Quotes});
    EXPECT_EQ(import.Added, 1);
    EXPECT_EQ(import.Known, 2);
    EXPECT_EQ(import.Unusable, 1);
    EXPECT_EQ(FeedImportSummary(import),
              "1 feeds imported, 2 already in the list, 1 left out for want of a name or an "
              "http or https address");
    ASSERT_EQ(table.OwnFeeds.size(), 2);
    EXPECT_EQ(EntryOf(table.OwnFeeds[1]), Quotes);

    // Beyond the limit: the first ones of the file that fit, and how many did not.
    QList<FeedEntry> many;
    for (int i = 0; i < MaxOwnFeeds + 3; ++i)
        many.append({"F", "https://x.example/" + QByteArray::number(i), ""});
    const FeedImport tooMany = ImportFeeds(table, many);
    EXPECT_EQ(tooMany.Added, MaxOwnFeeds - 2);
    EXPECT_EQ(tooMany.OverLimit, 5);
    EXPECT_EQ(FeedImportSummary(tooMany), "97 feeds imported, 5 left out because Zarvane keeps at "
                                          "most 99 feeds of your own");
    ASSERT_EQ(table.OwnFeeds.size(), MaxOwnFeeds);
    EXPECT_EQ(table.OwnFeeds[2].PageUrl, "https://x.example/0");
    EXPECT_EQ(table.OwnFeeds.last().PageUrl, "https://x.example/96");
}

// A private feed's user name and password come along only when the user says so.
TEST(OwnFeeds, ImportKeepsCredentialsOnlyWhenAsked)
{
    const QList<FeedEntry> file = {{"Private", "https://me:s3cret@feeds.example/p.xml", ""},
                                   {"Open", "https://feeds.example/o.xml", ""}};
    EXPECT_TRUE(HasCredentials(file[0]));
    EXPECT_FALSE(HasCredentials(file[1]));

    NewsSourceTable dropped = Table({});
    const FeedImport without = ImportFeeds(dropped, file);
    EXPECT_EQ(without.Added, 2);
    EXPECT_EQ(without.CredentialsDropped, 1);
    EXPECT_EQ(dropped.OwnFeeds[0].PageUrl, "https://feeds.example/p.xml");
    EXPECT_EQ(FeedImportSummary(without),
              "2 feeds imported, 1 without the user name and password their address carried");

    NewsSourceTable kept = Table({});
    const FeedImport with = ImportFeeds(kept, file, true);
    EXPECT_EQ(with.CredentialsDropped, 0);
    EXPECT_EQ(kept.OwnFeeds[0].PageUrl, "https://me:s3cret@feeds.example/p.xml");
}
