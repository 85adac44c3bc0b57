#include "news/HeadlineWords.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlineWords, ListsSplitAtCommasSemicolonsAndLines)
{
    EXPECT_EQ(HeadlineWords::Parse(QStringLiteral(" IBM, merger ;S&P\r\nbrk.b,, ,IBM ,ibm")),
              (QStringList{"IBM", "merger", "S&P", "brk.b"}));
    EXPECT_TRUE(HeadlineWords::Parse(QString()).isEmpty());
    EXPECT_TRUE(HeadlineWords::Parse(QStringLiteral(" , ;\n")).isEmpty());
}

TEST(HeadlineWords, WholeWordsInAnyCase)
{
    const struct
    {
        const char* headline;
        const char* word;
        bool contained;
    } cases[] = {
        {"IBM BUYS RED HAT", "ibm", true},
        {"Shares of ibm fall", "IBM", true},
        {"IBMX LISTS TODAY", "IBM", false},
        {"XIBM LISTS TODAY", "IBM", false},
        {"IBM2 LISTS TODAY", "IBM", false},
        {"(IBM) RISES", "IBM", true},
        {"RISES: IBM", "IBM", true},
        {"IBM-LENOVO DEAL", "IBM", true},
        {"BRK.B UP 2%", "brk.b", true},
        {"BRK.BX UP", "BRK.B", false},
        {"S&P 500 CLOSES HIGHER", "s&p", true},
        {"MERGERS AND MERGER TALK", "merger", true},
        {"MERGERS ONLY", "merger", false},
        {"ÖLPREIS STEIGT", "ölpreis", true},
        {"HEIZÖLPREIS STEIGT", "ölpreis", false},
        {"", "IBM", false},
        {"IBM", "", false},
        // Phrases and words with other characters: the edges are what counts.
        {"MERGER TALK RESUMES", "merger talk", true},
        {"MERGER TALKS RESUME", "merger talk", false},
        {"MERGER  TALK", "merger talk", false},
        {"S&S&P 500 RISES", "s&p 500", true},
        {"XBRK.B AND BRK.B", "brk.b", true},
        {"MICROSOFT .NET UPDATE", ".net", true},
        {"C++ TURNS 40", "c++", true},
        {"C++X TURNS 40", "c++", false},
        {"ÖL-PREIS", "öl-preis", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadlineWords::Contains(QString::fromUtf8(c.headline), QString::fromUtf8(c.word)),
                  c.contained)
            << c.headline << " / " << c.word;
}

TEST(HeadlineWords, WatchAndHideOverHeadlines)
{
    const HeadlineWords words(HeadlineWords::Parse(QStringLiteral("IBM, merger")),
                              HeadlineWords::Parse(QStringLiteral("crypto, Bitcoin")));
    const struct
    {
        const char* headline;
        bool watched;
        bool hidden;
    } cases[] = {
        {"IBM BEATS ESTIMATES", true, false}, {"MERGER TALKS STALL", true, false},
        {"BITCOIN TUMBLES", false, true},     {"IBM LAUNCHES CRYPTO DESK", true, true},
        {"OIL RISES", false, false},          {"CRYPTOGRAPHY FIRM LISTS", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words.Watched(QString::fromLatin1(c.headline)), c.watched) << c.headline;
        EXPECT_EQ(words.Hidden(QString::fromLatin1(c.headline)), c.hidden) << c.headline;
    }
    const HeadlineWords none;
    EXPECT_FALSE(none.Watched(QStringLiteral("IBM")));
    EXPECT_FALSE(none.Hidden(QStringLiteral("IBM")));
}

// Many words at once: a phrase found through another's partial match, words that are suffixes of
// others, the one word that matches last among thousands.
TEST(HeadlineWords, ManyWordsAtOnce)
{
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("word%1").arg(i) << QStringLiteral("co %1 ltd").arg(i);
    const struct
    {
        QStringList words;
        const char* headline;
        bool watched;
    } cases[] = {
        {{"x.y.z", "y.z"}, "W.X.Y.Z", true},
        {{"x.y.z", "y.z"}, "WY.Z", false},
        {{"a b c d", "b c e"}, "A B C B C E", true},
        {{"a b c d", "b c e"}, "A B C B C D", false},
        {{"ab", "b c", "abc d"}, "ABC DE", false},
        {{"ab", "b c", "abc d"}, "XB C", false},
        {{"ab", "b c", "abc d"}, "AB C", true},
        {many, "WORD19999 FILES", true},
        {many, "CO 19999 LTD FILES", true},
        {many, "CO 20000 LTD FILES", false},
        {many, "WORD20000 FILES", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadlineWords(c.words, {}).Watched(QString::fromUtf8(c.headline)), c.watched)
            << c.headline;
}

} // namespace
