// Snippets of listing pages as publishers write them, through the whole scraper.

#include "news/Scraper.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QByteArray PageUrl = "http://news.example/list.html";

// The list is <ul class="news"> ... </li></ul>, each item <li><a href="link">text</a></li>.
const QByteArray Markers =
    R"(<ul class="news">||~~</li></ul>||~~<li>||~~</a>||~~</li>||~~href=||"||~~">||~~)";

QByteArray onePage(const QByteArray& link, const QByteArray& text)
{
    return "<html><body><ul class=\"news\"><li><a href=\"" + link + "\">" + text +
           "</a></li></ul></body></html>";
}

} // namespace

TEST(ScraperRealPages, HeadlinesReadAsBrowsersShowThem)
{
    struct Case
    {
        QByteArray text;
        QString headline;
        QByteArray charset = {};
    };
    const Case cases[] = {
        {"You&#39;re hired", "You're hired"},
        {"YOU&#X27;RE", "YOU'RE"},
        {"Work&nbsp;stoppage", "Work stoppage"},
        {"Obama&rsquo;s plan", QStringLiteral("Obama’s plan")},
        {"&quot;Quoted&quot; &apos;too&apos;", "\"Quoted\" 'too'"},
        {"Q&amp;amp;A", "Q&amp;A"},
        {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},
        {"5 &lt; 6 &gt; 4", "5 < 6 > 4"},
        {"&lt;b&gt;tag as text&lt;/b&gt;", "<b>tag as text</b>"},
        {"<b title=\"a&gt;b\">Bold</b> news", "Bold news"},
        {"&nbsp; Padded&#160;&nbsp;", "Padded"},
        {"Caf&eacute; &euro;5 &mdash; &hellip;&trade;", QStringLiteral("Café €5 — …™")},
        {"&Eacute;&AElig;&szlig;&yuml;&Omega;&le;&infin;", QStringLiteral("ÉÆßÿΩ≤∞")},
        // HTML's whole table; the legacy names may stand without ";", the longest one first.
        {"Fish &chips; &amp &ampx; &EACUTE;", "Fish &chips; & &x; &EACUTE;"},
        {"&copy 2026 &copy2026 &COPY;", QStringLiteral("© 2026 ©2026 ©")},
        {"&notin; &notit; &not", QStringLiteral("∉ ¬it; ¬")},
        {"&CounterClockwiseContourIntegral; &bigotimes; &frac34x &fjlig;",
         QStringLiteral("∳ ⨂ ¾x fj")},
        {"&nGt; &NotEqualTilde; &ThickSpace;", QStringLiteral("≫⃒ ≂̸   ")},
        {"&bigotimes &Afr; &rsquo", QStringLiteral("&bigotimes 𝔄 &rsquo")},
        {"&#150;&#x80;", QStringLiteral("–€")},
        {"&#0;&#xD800;&#x110000;&#99999999999999999999;",
         QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"Up &#x1F4C8; today", QStringLiteral("Up \U0001F4C8 today")},
        {"It&#39s &#;&#x; &#xG;", "It's &#;&#x; &#xG;"},
        {"Line&#10;break&#9;tab", "Linebreaktab"},
        {"caf\xE9 &eacute;", QStringLiteral("café é"), "windows-1252"},
        {"\xD0\xBD\xD0\xBE&#1074;", QStringLiteral("нов")},
    };
    for (const Case& c : cases) {
        const ScrapeResult result = Scrape(onePage("/x", c.text), Markers, {}, PageUrl, c.charset);
        ASSERT_EQ(result.Deliveries.size(), 1) << c.text.constData();
        EXPECT_EQ(result.Deliveries[0].Headline, c.headline) << c.text.constData();
    }
}

TEST(ScraperRealPages, LinksAreSentAsBrowsersSendThem)
{
    // The link marker stops before the opening quote, and the end marker is the tag's end, so
    // the tag's other attributes are inside the cut.
    const QByteArray markers =
        R"(<ul class="news">||~~</li></ul>||~~<li>||~~</a>||~~</li>||~~href=||~~>||~~)";
    struct Case
    {
        QByteArray link;
        QByteArray expected;
        QByteArray pageUrl = PageUrl;
        QByteArray charset = {};
    };
    const Case cases[] = {
        {"\"/story?a=1&amp;b=2\"", "http://news.example/story?a=1&b=2"},
        {"\"/s?a=1&copy=2&not3&amp=4&copy;5&lt\"",
         "http://news.example/s?a=1&copy=2&not3&amp=4%C2%A95%3C"},
        {"\"/a\" rel=\"noreferrer\"", "http://news.example/a"},
        {"'/a' data-x='1'", "http://news.example/a"},
        {"/bare target=_blank", "http://news.example/bare"},
        {"\"/caf\xC3\xA9\"", "http://news.example/caf%C3%A9"},
        {"\"/caf&eacute;\"", "http://news.example/caf%C3%A9"},
        {"\"/caf\xE9\"", "http://news.example/caf%C3%A9", PageUrl, "windows-1252"},
        {"\"http://news.example/\xC3\xBC?q=\xE2\x82\xAC\"",
         "http://news.example/%C3%BC?q=%E2%82%AC"},
        {"\"http://b&uuml;cher.example/\"", "http://xn--bcher-kva.example/"},
        {"\"story.html\"", "https://final.example/dir/story.html",
         "https://final.example/dir/list"},
        {"\"//cdn.example/x\"", "http://cdn.example/x"},
        {"\"?page=2\"", "http://news.example/list.html?page=2"},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        const QByteArray page = "<ul class=\"news\"><li><a href=" + c.link + ">T</a></li></ul>";
        const ScrapeResult result = Scrape("<p>" + page, markers, {}, c.pageUrl, c.charset);
        ASSERT_EQ(result.Deliveries.size(), 1) << c.link.constData();
        EXPECT_EQ(result.Deliveries[0].Link, c.expected) << c.link.constData();
    }
}

TEST(ScraperRealPages, TheListEndsWhereItsItemsEnd)
{
    const QByteArray items = "<li><a href=\"/a\">Alpha</a></li><li><a href=\"/b\">Bravo</a></li>";
    const QByteArray endAtList =
        R"(<ul class="news">||~~</ul>||~~<li>||~~</a>||~~</li>||~~href=||"||~~">||~~)";
    struct Case
    {
        const char* name;
        QByteArray page;
        QByteArray markers;
        ScrapeOutcome outcome;
        QStringList headlines;
    };
    const Case cases[] = {
        {"the list's own end marker",
         "<p><ul class=\"news\">" + items + "</ul>",
         endAtList,
         ScrapeOutcome::Normal,
         {"Bravo", "Alpha"}},
        {"another list further down",
         "<p><ul class=\"news\">" + items + "</ul><ul><li><a href=\"/o\">Other</a></li></ul>",
         endAtList,
         ScrapeOutcome::Normal,
         {"Bravo", "Alpha"}},
        {"skip marker not found after the last item",
         "<p><ul class=\"news\">" + items + "</ul>",
         QByteArray(endAtList).replace("~~</li>||~~", "~~</li><li>||~~"),
         ScrapeOutcome::Normal,
         {"Bravo", "Alpha"}},
        {"last item without its end marker",
         "<p><ul class=\"news\">" + items + "<li><a href=\"/c\">Cut off</ul>",
         endAtList,
         ScrapeOutcome::Normal,
         {"Bravo", "Alpha"}},
        {"a list without items",
         "<p><ul class=\"news\"></ul><li><a href=\"/o\">Other</a></li>",
         endAtList,
         ScrapeOutcome::LayoutChanged,
         {}},
        {"an item without an end",
         "<p><ul class=\"news\"><li><a href=\"/a\">Alpha</ul>",
         endAtList,
         ScrapeOutcome::LayoutChanged,
         {}},
    };
    for (const Case& c : cases) {
        const ScrapeResult result = Scrape(c.page, c.markers, {}, PageUrl);
        EXPECT_EQ(result.Outcome, c.outcome) << c.name;
        QStringList headlines;
        for (const Delivery& d : result.Deliveries)
            headlines.append(d.Headline);
        EXPECT_EQ(headlines, c.headlines) << c.name;
        EXPECT_EQ(result.LastNewsChanged, c.outcome == ScrapeOutcome::Normal) << c.name;
    }
}
