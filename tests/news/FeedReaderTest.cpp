#include "news/FeedReader.h"
#include "news/FeedSkim.h"

#include <gtest/gtest.h>

#include <random>

void PrintTo(const FeedItem& i, std::ostream* os)
{
    *os << '{' << i.title.toStdString() << " | " << i.link.toStdString() << " | "
        << i.id.toStdString() << " | " << i.description.toStdString() << '}';
}

namespace {

const QUrl FeedUrl(QStringLiteral("https://news.example/markets/feed.xml"));

struct FeedCase
{
    friend void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    const char* body;
    QList<FeedItem> items;
    const char* contentType = "";
};

FeedItem item(const char* title, const char* link, const char* id)
{
    return {QString::fromUtf8(title), QString::fromUtf8(link), QString::fromUtf8(id), {}};
}

class FeedReaderCases : public testing::TestWithParam<FeedCase>
{
};

TEST_P(FeedReaderCases, ReadsItems)
{
    const FeedReadResult result = ReadFeed(GetParam().body, FeedUrl, GetParam().contentType);
    ASSERT_TRUE(result.wellFormed) << result.error.toStdString();
    EXPECT_EQ(result.items, GetParam().items);
}

const FeedCase Feeds[] = {
    {"Rss20",
     R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Markets</title>
        <link>https://news.example/</link>
        <item><title>Stocks rise</title><link>https://news.example/a</link>
          <guid isPermaLink="false">a-1</guid></item>
        <item><title>Bonds fall</title><link>https://news.example/b</link></item>
        </channel></rss>)",
     {item("STOCKS RISE", "https://news.example/a", "a-1"),
      item("BONDS FALL", "https://news.example/b", "https://news.example/b")}},
    {"Rdf",
     R"(<?xml version="1.0"?><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
        xmlns="http://purl.org/rss/1.0/"><channel rdf:about="https://news.example/">
        <title>Channel</title><link>https://news.example/</link></channel>
        <item rdf:about="https://news.example/r1"><title>Rates held</title>
          <link>https://news.example/r1</link></item></rdf:RDF>)",
     {item("RATES HELD", "https://news.example/r1", "https://news.example/r1")}},
    {"Atom",
     R"(<?xml version="1.0" encoding="utf-8"?><feed xmlns="http://www.w3.org/2005/Atom">
        <title>Feed</title><link rel="self" href="https://news.example/feed"/>
        <entry><title>Oil climbs</title><link rel="edit" href="/edit/1"/>
          <link rel="alternate" href="https://news.example/oil"/><id>tag:news.example,1</id></entry>
        <entry><title>Gold slips</title><link rel="enclosure" href="/g.mp3"/></entry>
        <entry><title>Yen steady</title><link href="/yen"/></entry></feed>)",
     {item("OIL CLIMBS", "https://news.example/oil", "tag:news.example,1"),
      item("GOLD SLIPS", "https://news.example/g.mp3", "https://news.example/g.mp3"),
      item("YEN STEADY", "https://news.example/yen", "https://news.example/yen")}},
    {"EntitiesAndCdata",
     R"(<!DOCTYPE rss [<!ENTITY co "Acme &amp; Co">]><rss><channel>
        <item><title>&co; &lt;up&gt; caf&#233; &#x2019;</title></item>
        <item><title><![CDATA[AT&T <b>beats</b> 5 < 6]]></title></item>
        </channel></rss>)",
     {item("ACME & CO CAFÉ ’", "", "ACME & CO CAFÉ ’"),
      item("AT&T BEATS 5 < 6", "", "AT&T BEATS 5 < 6")}},
    {"MarkupInTitles",
     R"(<feed xmlns="http://www.w3.org/2005/Atom">
        <entry><title type="html">&lt;em&gt;Fed&lt;/em&gt; &amp;amp; ECB&amp;#8217;s call</title></entry>
        <entry><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">Euro <b>gains</b></div></title></entry>
        <entry><title>  straße
             ahead	</title></entry></feed>)",
     {item("FED & ECB’S CALL", "", "FED & ECB’S CALL"), item("EURO GAINS", "", "EURO GAINS"),
      item("STRASSE AHEAD", "", "STRASSE AHEAD")}},
    {"XmlBaseAndRelativeLinks",
     R"(<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://other.example/root/">
        <entry xml:base="sub/"><title>One</title><link href="one.html"/></entry>
        <entry><title>Two</title><link xml:base="/abs/" href="two?q=a b&amp;c=ü"/></entry></feed>
        )",
     {item("ONE", "http://other.example/root/sub/one.html",
           "http://other.example/root/sub/one.html"),
      item("TWO", "http://other.example/abs/two?q=a%20b&c=%C3%BC",
           "http://other.example/abs/two?q=a%20b&c=%C3%BC")}},
    {"RelativeToFeedAddress",
     R"(<rss><channel><item><title>Up</title><link> ../story/1 </link></item></channel></rss>)",
     {item("UP", "https://news.example/story/1", "https://news.example/story/1")}},
    {"NonWebLinksDropped",
     R"(<rss><channel><item><title>X</title><link>javascript:alert(1)</link></item>
        <item><title>Y</title><link>file:///etc/passwd</link></item></channel></rss>)",
     {item("X", "", "X"), item("Y", "", "Y")}},
    {"ItemsWithoutTitleOrLink",
     R"(<rss><channel><item><link>https://news.example/untitled</link></item>
        <item><title></title><guid>g</guid></item><item><title>Only title</title></item>
        <item><description>text</description></item></channel></rss>)",
     {item("ONLY TITLE", "", "ONLY TITLE")}},
    {"ForeignElementsIgnored",
     R"(<rss xmlns:media="http://search.yahoo.com/mrss/" xmlns:dc="http://purl.org/dc/elements/1.1/"><channel>
        <item><media:title>Not this</media:title><dc:title>Nor this</dc:title><title>This</title>
        <pubDate>not a date at all</pubDate><source url="x"><title>x</title></source></item>
        </channel></rss>)",
     {item("THIS", "", "THIS")}},
    {"MixedRssAndAtom",
     R"(<rss xmlns:atom="http://www.w3.org/2005/Atom"><channel>
        <atom:link rel="self" href="https://news.example/feed.xml"/>
        <item><title>Mixed</title><atom:link rel="related" href="/rel"/><link>/main</link>
          <atom:id>urn:1</atom:id></item>
        <atom:entry><title>Entry in rss</title><atom:link href="/e"/></atom:entry>
        </channel></rss>)",
     {item("MIXED", "https://news.example/main", "urn:1"),
      item("ENTRY IN RSS", "https://news.example/e", "https://news.example/e")}},
    {"NoItems", R"(<rss version="2.0"><channel><title>Empty</title></channel></rss>)", {}},
    {"DeclaredLatin1",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><title>Caf\xe9</title>"
     "</item></channel></rss>",
     {item("CAFÉ", "", "CAFÉ")}},
    // A title is the HTML it is in practice, decoded once after the XML: its references (all of
    // HTML's table, legacy names without ";" too), then its markup; a "<" a reference gave is text.
    {"RssTitleIsHtmlOnce",
     R"(<rss version="2.0"><channel>
        <item><title>&amp;#X0024;4300 &lt;b&gt;bid&lt;/b&gt; &amp;amp;lt; &amp;copy 2026</title></item>
        <item><title><![CDATA[&CounterClockwiseContourIntegral; &nGt; &notit; &frac34x 5 < 6]]></title></item>
        </channel></rss>)",
     {item("$4300 BID &LT; © 2026", "", "$4300 BID &LT; © 2026"),
      item("∳ ≫\u20D2 ¬IT; ¾X 5 < 6", "", "∳ ≫\u20D2 ¬IT; ¾X 5 < 6")}},
    // Phrasing elements mark up text within a line, so the text runs on through their tags; other
    // tags, such as a line break or a paragraph, part the words.
    {"InlineMarkupJoinsText",
     R"(<rss version="2.0"><channel>
        <item><title><![CDATA[1930ft<sup>2</sup> <EM>Rate</EM>s <a href="/x">held</a><br>Bonds</p><p>fell]]></title></item>
        </channel></rss>)",
     {item("1930FT2 RATES HELD BONDS FELL", "", "1930FT2 RATES HELD BONDS FELL")}},
    {"AtomTitleTypes",
     R"(<feed xmlns="http://www.w3.org/2005/Atom">
        <entry><title type="html">&amp;#X0024;4300 &lt;i&gt;up&lt;/i&gt; &amp;lt;EUR=&amp;gt;</title></entry>
        <entry><title type="text">&lt;AAPL.O&gt; &amp; &lt;EUR=&gt; &amp;amp;</title></entry>
        <entry><title>&lt;b&gt;plain&lt;/b&gt; &amp;copy</title></entry>
        <entry><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">a &lt;b&gt; <b>c</b> &amp;amp;</div></title></entry>
        </feed>)",
     {item("$4300 UP <EUR=>", "", "$4300 UP <EUR=>"),
      item("<AAPL.O> & <EUR=> &AMP;", "", "<AAPL.O> & <EUR=> &AMP;"),
      item("<B>PLAIN</B> &COPY", "", "<B>PLAIN</B> &COPY"),
      item("A <B> C &AMP;", "", "A <B> C &AMP;")}},
    // The declaration first, then the Content-Type's charset, then UTF-8, then Windows-1252.
    {"DeclarationBeforeContentType",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><title>Caf\xe9</title>"
     "</item></channel></rss>",
     {item("CAFÉ", "", "CAFÉ")},
     "text/xml; charset=utf-8"},
    {"ContentTypeCharset",
     "<rss><channel><item><title>\xcf\xf0\xe8\xe2\xe5\xf2</title></item></channel></rss>",
     {item("ПРИВЕТ", "", "ПРИВЕТ")},
     "application/rss+xml; charset=\"windows-1251\""},
    {"Utf8ByDefault",
     "<rss><channel><item><title>Caf\xc3\xa9</title></item></channel></rss>",
     {item("CAFÉ", "", "CAFÉ")}},
    {"Utf8FailureIsWindows1252",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><item><title>\x93"
     "Caf\xe9\x94</title>"
     "</item></channel></rss>",
     {item("“CAFÉ”", "", "“CAFÉ”")},
     "text/xml; charset=utf-8"},
    {"BlankLinesBeforeDeclaration",
     "\xEF\xBB\xBF\r\n\n  <?xml version=\"1.0\"?><rss><channel><item><title>Up</title></item>"
     "</channel></rss>",
     {item("UP", "", "UP")}},
    {"Rss20InUserlandNamespace",
     R"(<rss version="2.0" xmlns="http://backend.userland.com/rss2"><channel>
        <item><title>Userland</title><link>/u</link></item></channel></rss>)",
     {item("USERLAND", "https://news.example/u", "https://news.example/u")}},
    // RSS 0.91's DTD declares HTML's Latin-1 names; the reader does not fetch it.
    {"Rss091WithItsDtd",
     R"(<?xml version="1.0"?>
        <!DOCTYPE rss PUBLIC "-//Netscape Communications//DTD RSS 0.91//EN"
          "http://my.netscape.com/publish/formats/rss-0.91.dtd">
        <rss version="0.91"><channel><title>Old</title>
        <item><title>Caf&eacute; &lt;&amp;&gt; &LT;b&GT; &nope;</title><link>/o</link></item>
        </channel></rss>)",
     {item("CAFÉ <&>", "https://news.example/o", "https://news.example/o")}},
    {"Rss090",
     R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
        xmlns="http://my.netscape.com/rdf/simple/0.9/"><channel><title>C</title></channel>
        <item><title>Ninety</title><link>https://news.example/90</link></item></rdf:RDF>)",
     {item("NINETY", "https://news.example/90", "https://news.example/90")}},
    // A guid is the item's address when it does not say otherwise and there is no link.
    {"GuidAsPermalink",
     R"(<rss version="2.0"><channel>
        <item><title>A</title><guid>https://news.example/a</guid></item>
        <item><title>B</title><guid isPermaLink="true">http://news.example/b</guid></item>
        <item><title>C</title><guid isPermaLink="false">https://news.example/c</guid></item>
        <item><title>D</title><guid>not-an-address</guid></item>
        <item><title>E</title><link>/e</link><guid>https://news.example/other</guid></item>
        </channel></rss>)",
     {item("A", "https://news.example/a", "https://news.example/a"),
      item("B", "http://news.example/b", "http://news.example/b"),
      item("C", "", "https://news.example/c"), item("D", "", "not-an-address"),
      item("E", "https://news.example/e", "https://news.example/other")}},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FeedReaderCases, testing::ValuesIn(Feeds),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase
{
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    QByteArray body;
};

class FeedReaderBadInput : public testing::TestWithParam<BadCase>
{
};

TEST_P(FeedReaderBadInput, IsNotAFeed)
{
    const FeedReadResult result = ReadFeed(GetParam().body, FeedUrl);
    EXPECT_FALSE(result.wellFormed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(result.items.isEmpty());
}

QByteArray billionLaughs()
{
    QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        dtd += QByteArray("<!ENTITY l%1 \"").replace("%1", QByteArray::number(i)) +
               QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    return dtd + "]><rss><channel><item><title>&l9;</title></item></channel></rss>";
}

QByteArray deeplyNested()
{
    return "<rss><channel>" + QByteArray("<x>").repeated(200000) +
           "<item><title>deep</title></item>" + QByteArray("</x>").repeated(200000) +
           "</channel></rss>";
}

const BadCase BadFeeds[] = {
    {"Empty", ""},
    {"NotXml", "<html><body><p>Hello<br></body></html>"},
    {"PlainText", "Service temporarily unavailable"},
    {"HtmlPage", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>"},
    {"Truncated", "<rss><channel><item><title>Cut he"},
    {"UndeclaredEntity", "<rss><channel><item><title>A&nbsp;B</title></item></channel></rss>"},
    {"BillionLaughs", billionLaughs()},
    // A root that passes but whose items the reader cannot take is no feed, not an empty one.
    {"ItemsInAnotherVocabulary",
     "<rss xmlns=\"http://example.com/other\"><channel><item><title>X</title></item></channel>"
     "</rss>"},
    {"ItemsInAnotherCase", "<rss><channel><Item><Title>X</Title></Item></channel></rss>"},
    {"ItemsWithoutTitles",
     "<rss><channel><item><description>d</description></item></channel></rss>"},
    {"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><rss/>"},
    {"DeeplyNestedUnclosed", QByteArray("<rss>") + QByteArray("<a>").repeated(100000)},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FeedReaderBadInput, testing::ValuesIn(BadFeeds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FeedReader, ExternalEntitiesAreNeverResolved)
{
    const QByteArray body = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM "
                            "\"file:///etc/hostname\"><!ENTITY y SYSTEM \"http://127.0.0.1:1/\">"
                            "]><rss><channel><item><title>a &x; b &y;</title><link>/a</link>"
                            "</item></channel></rss>";
    const FeedReadResult result = ReadFeed(body, FeedUrl);
    ASSERT_TRUE(result.wellFormed) << result.error.toStdString();
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].title, u"A B");
    EXPECT_EQ(result.items[0].link, u"https://news.example/a");
}

TEST(FeedReader, LargeInputsStayWhole)
{
    const QByteArray longTitle(100000, 'x');
    const QByteArray one = "<rss><channel><item><title>" + longTitle + "</title></item>";
    FeedReadResult result = ReadFeed(one + "</channel></rss>", FeedUrl);
    ASSERT_TRUE(result.wellFormed);
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].title, QString(100000, u'X'));

    QByteArray big = "<rss><channel>";
    const QByteArray entry =
        "<item><title>Item</title><description>" + QByteArray(4000, 'd') + "</description></item>";
    while (big.size() < 16 * 1024 * 1024)
        big += entry;
    result = ReadFeed(big + "</channel></rss>", FeedUrl);
    ASSERT_TRUE(result.wellFormed);
    EXPECT_GT(result.items.size(), 4000);

    result = ReadFeed(deeplyNested(), FeedUrl);
    ASSERT_TRUE(result.wellFormed) << result.error.toStdString();
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].title, u"DEEP");
}

// Identity follows the guid, so a re-titled item keeps its place and a re-ordered list keeps
// its members.
TEST(FeedReader, IdentityIsTheGuidBeforeLinkAndTitle)
{
    const FeedReadResult first =
        ReadFeed("<rss><channel><item><title>Draft</title><link>/s</link><guid>g1</guid></item>"
                 "<item><title>Old</title><link>/o</link></item></channel></rss>",
                 FeedUrl);
    const FeedReadResult second =
        ReadFeed("<rss><channel><item><title>Old</title><link>/o</link></item>"
                 "<item><title>Final</title><link>/s2</link><guid>g1</guid></item></channel></rss>",
                 FeedUrl);
    ASSERT_EQ(first.items.size(), 2);
    ASSERT_EQ(second.items.size(), 2);
    EXPECT_EQ(first.items[0].id, second.items[1].id);
    EXPECT_EQ(first.items[1].id, second.items[0].id);
    EXPECT_EQ(first.items[1].id, u"https://news.example/o");
}

} // namespace

namespace {

struct SkimCase
{
    friend void PrintTo(const SkimCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QByteArray body;
    bool skimmed; // whether the summaries' text may go
    bool wellFormed;
};

class FeedSkimCases : public testing::TestWithParam<SkimCase>
{
};

// Skimming the summaries never changes the reading: the same items, the same verdict.
TEST_P(FeedSkimCases, ReadsAsTheWholeFeed)
{
    const SkimCase& c = GetParam();
    const QByteArray skim = SkimFeed(c.body);
    EXPECT_EQ(skim.size() < c.body.size(), c.skimmed) << skim.constData();
    const FeedReadResult fast = ReadFeed(c.body, FeedUrl);
    const FeedReadResult whole = ReadWholeFeed(c.body, FeedUrl);
    EXPECT_EQ(fast.wellFormed, c.wellFormed) << fast.error.toStdString();
    EXPECT_EQ(whole.wellFormed, c.wellFormed) << whole.error.toStdString();
    EXPECT_EQ(fast.items, whole.items);
}

// Longer than the part of a summary descriptions are read from, so a skim has something to cut.
const QByteArray Tail = " tail" + QByteArray("x").repeated(SummaryWindow);

QByteArray withDescription(const QByteArray& description, const QByteArray& title = "T")
{
    return "<rss><channel><item><title>" + title + "</title><description" + description + Tail +
           "</description></item></channel></rss>";
}

// A description whose window ends inside: the skim cuts right after it.
QByteArray cutAfter(const QByteArray& head, const QByteArray& inside, const QByteArray& after = {})
{
    const qsizetype pad = SummaryWindow - 3;
    return "<rss><channel><item><title>T</title><description>" + head +
           QByteArray("p").repeated(pad) + inside + after + "</description></item></channel></rss>";
}

const SkimCase SkimCases[] = {
    {"PlainText", withDescription(">Shares &amp; bonds &lt;rose&gt; &quot;a&apos;"), true, true},
    {"Cdata", withDescription("> <![CDATA[<p>Any <b>markup</b> & ]]> "), true, true},
    {"AttributeWithGreaterThan", withDescription(" type=\"a>b\">text"), true, true},
    {"Utf8", withDescription(">Z\xC3\xBCrich \xE2\x82\xAC"), true, true},
    {"UndeclaredEntity", withDescription(">A&nbsp;B"), false, false},
    {"NumericReference", withDescription(">A&#0;B"), false, false},
    {"ControlCharacter",
     withDescription(">A\x01"
                     "B"),
     false, false},
    {"InvalidUtf8", withDescription(">Caf\xE9"), false, true},
    {"NotACharacter", withDescription(">\xEF\xBF\xBF"), false, false},
    {"CdataEndInText", withDescription(">a ]]> b"), false, false},
    {"Markup", withDescription("><p>para</p>"), false, true},
    {"UnclosedCdata", withDescription("><![CDATA[open"), false, false},
    {"WrongEndTag",
     "<rss><channel><item><title>T</title><description>x</summary></item>"
     "</channel></rss>",
     false, false},
    {"InTitleCdata", withDescription(">d", "<![CDATA[<description>kept</description>]]>"), true,
     true},
    {"InComment",
     "<rss><channel><!-- <description>x</description> --><item><title>T</title>"
     "</item></channel></rss>",
     false, true},
    {"Doctype",
     "<!DOCTYPE rss [<!ENTITY e \"<description>x</description>\">]><rss><channel><item><title>"
     "T</title><description>a</description></item></channel></rss>",
     false, true},
    {"Latin1Document",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + withDescription(">Caf\xE9"), false, true},
    {"AtomSummaryAndContent",
     "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>T</title><summary "
     "type=\"text\">s" +
         Tail + "</summary><content type=\"html\">&lt;p&gt;c" + Tail + "</content></entry></feed>",
     true, true},
    {"ShortSummaryKeptWhole",
     "<rss><channel><item><title>T</title><description>short</description></item></channel>"
     "</rss>",
     false, true},
    // Where the window ends, the reader must see the same characters in both readings.
    {"CutInReferences", cutAfter("", "&amp;&lt;&gt;&quot;&apos;&amp;lt;b&amp;gt;bold"), true, true},
    {"CutInUtf8", cutAfter("", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x93\x88\xF0\x9F\x93\x88" + Tail), true,
     true},
    {"CutInCdata", cutAfter("<![CDATA[", "<b>a</b>]]]]]" + Tail, "]]> after"), true, true},
    {"CutBeforeCdata", cutAfter("", "abcd", "<![CDATA[<b>x</b>]]>" + Tail), true, true},
    {"CutAfterCdata", cutAfter("<![CDATA[x]]>", "abcd" + Tail), true, true},
    {"CutInCarriageReturns", cutAfter("", "\r\n\r\n\r\r\n" + Tail), true, true},
    {"CutInEscapedTag", cutAfter("", "&lt;img src=&quot;https://news.example/" + Tail), true, true},
    // Text the description needs may follow long markup, references and blanks: the skim keeps it.
    {"LongMarkupBeforeText",
     withDescription("><![CDATA[<img alt=\"" + QByteArray("a").repeated(DescriptionLength * 2) +
                     "\">]]>&lt;p&gt;" + QByteArray("&amp;nbsp;&amp;#160;").repeated(100) +
                     QByteArray("\r\n \t").repeated(100) + QByteArray("word ").repeated(80)),
     true, true},
    {"ShownTextOnlyPastTheStart",
     withDescription(">" + QByteArray("&lt;br&gt;\xE2\x80\x83\xC2\xA0").repeated(40) +
                     QByteArray("\xF0\x9F\x93\x88").repeated(DescriptionLength) + " end"),
     true, true},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FeedSkimCases, testing::ValuesIn(SkimCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Summaries whose window ends anywhere among references, line ends, characters of every UTF-8
// length and CDATA brackets read the same skimmed as whole.
TEST(FeedSkim, CutsAnywhereReadAsTheWholeFeed)
{
    // Mostly markup, so that the description's characters come from all over the window; some
    // summaries open with long markup, references and blanks, so that a cut that came too early
    // would lose text the description needs.
    const QList<QByteArray> text = {"a",
                                    "\xC3\xBC",
                                    "\r\n",
                                    "&lt;b&gt;",
                                    "&lt;i&gt;",
                                    "&lt;/b&gt;",
                                    "&amp;",
                                    "]",
                                    "\r",
                                    "]]",
                                    "\xE2\x82\xAC",
                                    "\xF0\x9F\x93\x88",
                                    "&lt;img src=&quot;x",
                                    "&amp;nbsp;",
                                    "&amp;#x41;",
                                    "&amp;amp",
                                    " \t",
                                    "\xC2\xA0\xE2\x80\x83",
                                    "&gt;",
                                    "word "};
    const QList<QByteArray> opening = {"&lt;img src=&quot;", "x",    "&gt;",      "&amp;nbsp;", " ",
                                       "\xE3\x80\x80",       "&lt;", "&amp;#160;"};
    // Text that runs on through inline tags between blanks and references, so that the
    // description's last characters lie just before a cut that counts only surely shown ones.
    const QList<QByteArray> dense = {"xxxxxxxxxx",
                                     "xxxxxxxxxx",
                                     "xxxxxxxxxx",
                                     "&lt;b&gt;",
                                     "&lt;span title=&quot;a b c d e&quot;&gt;",
                                     "&amp;#x41;",
                                     "&amp;lt;",
                                     " \r\n\t  ",
                                     "\xE2\x80\x83\xE2\x80\x83"};
    const QList<QByteArray> cdata = {"a", "<b>", "&", "]", "]]", "\xC3\xBC", "\r\n", "<"};
    std::mt19937 random(25);
    const auto run = [&](const QList<QByteArray>& pieces, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += pieces[int(random() % pieces.size())];
        return out;
    };
    int cut = 0;
    for (int n = 0; n < 300; ++n) {
        const int before = int(random() % 1400);
        const bool withCdata = random() % 2 == 0;
        const int kind = int(random() % 3);
        QByteArray summary = kind == 0 ? run(opening, int(random() % 400)) : QByteArray();
        summary += run(kind == 1 ? dense : text, before);
        if (withCdata)
            summary += "<![CDATA[" + run(cdata, int(random() % 800)) + "]]>" +
                       run(text, int(random() % 200));
        const QByteArray body = "<rss><channel><item><title>T</title><description>" + summary +
                                "</description></item></channel></rss>";
        cut += SkimFeed(body).size() < body.size();
        const FeedReadResult fast = ReadFeed(body, FeedUrl);
        const FeedReadResult whole = ReadWholeFeed(body, FeedUrl);
        ASSERT_TRUE(whole.wellFormed) << n << whole.error.toStdString();
        ASSERT_EQ(fast.items, whole.items) << n << ' ' << body.constData();
    }
    EXPECT_GT(cut, 50) << "too few summaries reached past the window";
}

} // namespace

namespace {

struct DescriptionCase
{
    friend void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QByteArray body;
    QString description;
};

class FeedDescriptions : public testing::TestWithParam<DescriptionCase>
{
};

// The description is plain text shown under the headline; it never changes who the item is.
TEST_P(FeedDescriptions, ArePlainTextOutsideTheIdentity)
{
    const DescriptionCase& c = GetParam();
    for (const FeedReadResult& result :
         {ReadFeed(c.body, FeedUrl), ReadWholeFeed(c.body, FeedUrl)}) {
        ASSERT_TRUE(result.wellFormed) << result.error.toStdString();
        ASSERT_EQ(result.items.size(), 1);
        const FeedItem& item = result.items[0];
        EXPECT_EQ(item.description, c.description);
        EXPECT_EQ(item.title, QStringLiteral("T"));
        EXPECT_EQ(item.id, QStringLiteral("i"));
    }
}

QByteArray rss(const QByteArray& inItem)
{
    return "<rss><channel><item><title>T</title><guid isPermaLink=\"false\">i</guid>" + inItem +
           "</item></channel></rss>";
}

QByteArray atom(const QByteArray& inEntry)
{
    return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>T</title><id>i</id>" +
           inEntry + "</entry></feed>";
}

const QString Long300 = QString(u'a').repeated(DescriptionLength);
const QByteArray Chart = "\xF0\x9F\x93\x88"; // one character, two UTF-16 units

const DescriptionCase Descriptions[] = {
    {"RssDescription", rss("<description>  Rates held\n\tat 4%  </description>"),
     "Rates held at 4%"},
    {"RssMarkupAndReferences",
     rss("<description>&lt;p&gt;Shares &amp;amp; bonds&lt;/p&gt;&lt;br/&gt;caf&amp;eacute; "
         "&amp;#8217;up&amp;#x2019;</description>"),
     u"Shares & bonds café ’up’"_qs},
    {"RssCdata",
     rss("<description><![CDATA[<p><img src=\"a.png\"/>Oil <b>climbs</b> 5 < 6</p>]]>"
         "</description>"),
     "Oil climbs 5 < 6"},
    {"ContentEncodedWhenNoDescription",
     "<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel><item><title>T"
     "</title><guid isPermaLink=\"false\">i</guid><content:encoded>&lt;b&gt;Full&lt;/b&gt; story"
     "</content:encoded></item></channel></rss>",
     "Full story"},
    {"DescriptionBeforeContent",
     "<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel><item><title>T"
     "</title><guid isPermaLink=\"false\">i</guid><content:encoded>long</content:encoded>"
     "<description>short</description></item></channel></rss>",
     "short"},
    {"OthersDescriptionIgnored",
     rss("<media:description xmlns:media=\"http://search.yahoo.com/mrss/\">m</media:description>"),
     ""},
    {"AtomSummaryAsWritten", atom("<summary>Euro &lt;b&gt; gains</summary>"), "Euro <b> gains"},
    {"AtomHtmlSummary", atom("<summary type=\"html\">&lt;em&gt;Fed&lt;/em&gt; cuts</summary>"),
     "Fed cuts"},
    {"AtomContentWhenNoSummary",
     atom("<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Yen <b>steady"
          "</b></p></div></content>"),
     "Yen steady"},
    {"AtomSummaryBeforeContent", atom("<content type=\"html\">c</content><summary>s</summary>"),
     "s"},
    {"AtomContentOfAnotherType", atom("<content type=\"image/png\">iVBORw0KGgo=</content>"), ""},
    {"MarkupOnly", rss("<description>&lt;img src=&quot;a.png&quot;&gt;</description>"), ""},
    {"CutAt300", rss("<description>" + QByteArray(DescriptionLength, 'a') + "bcd</description>"),
     Long300},
    {"CutOnACharacter",
     rss("<description>" + QByteArray(DescriptionLength - 1, 'a') + Chart + "</description>"),
     Long300.left(DescriptionLength - 1)},
    {"WholeCharacterAtTheEnd",
     rss("<description>" + QByteArray(DescriptionLength - 2, 'a') + Chart + "b</description>"),
     Long300.left(DescriptionLength - 2) + QString::fromUtf8(Chart)},
    {"LongMarkupBeforeTheText",
     rss("<description>&lt;img alt=&quot;" + QByteArray(800, 'x') + "&quot;&gt;Text after" +
         QByteArray(SummaryWindow, ' ') + "more</description>"),
     "Text after"},
    {"TagCutByTheWindow",
     rss("<description>Lead" + QByteArray(SummaryWindow - 10, ' ') + "&lt;a href=&quot;" +
         QByteArray(50, 'h') + "&quot;&gt;x</description>"),
     "Lead"},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FeedDescriptions, testing::ValuesIn(Descriptions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
