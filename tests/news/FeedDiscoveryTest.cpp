#include "news/FeedDiscovery.h"

#include <gtest/gtest.h>

void PrintTo(const FeedLink& l, std::ostream* os)
{
    *os << '{' << l.Title.toStdString() << " | " << l.Address.constData() << '}';
}

namespace {

const QUrl PageUrl(QStringLiteral("https://news.example/markets/today.html"));

TEST(FeedDiscovery, TheFeedsAPageNamesInItsHead)
{
    const struct
    {
        const char* name;
        QByteArray page;
        QList<FeedLink> links;
    } cases[] = {
        {"relative and absolute, in order",
         R"h(<head><link rel="alternate" type="application/rss+xml" title="Markets" href="rss.xml">
            <link rel=alternate type=application/atom+xml href=//cdn.example/a.atom />
            <link rel="alternate" type="application/rss+xml" href="https://news.example/markets/rss.xml">)h",
         {{"Markets", "https://news.example/markets/rss.xml"}, {"", "https://cdn.example/a.atom"}}},
        {"rel as a list, names and values in any case",
         R"h(<LINK TYPE="Application/RSS+XML" REL="Feed Alternate" HREF="/f?a=1&amp;b=2&copy=3">)h",
         {{"", "https://news.example/f?a=1&b=2&copy=3"}}},
        {"the page's base",
         R"h(<base href="https://other.example/dir/"><link rel="alternate"
            type="application/atom+xml" title="Caf&eacute;" href="feed">)h",
         {{QStringLiteral("Café"), "https://other.example/dir/feed"}}},
        {"not feeds",
         R"h(<link rel="stylesheet" type="text/css" href="s.css">
            <link rel="alternate" type="text/html" href="/fr/">
            <link rel="alternate" hreflang="de" href="/de/">
            <link rel="alternate" type="application/rss+xml" href="javascript:alert(1)">
            <link rel="alternate" type="application/rss+xml">
            <!-- <link rel="alternate" type="application/rss+xml" href="/old.xml"> -->
            <linkx rel="alternate" type="application/rss+xml" href="/x">)h",
         {}},
        {"no page at all", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedLinksOfPage(c.page, PageUrl), c.links) << c.name;
}

} // namespace
