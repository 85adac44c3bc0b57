#include "help/PopupTexts.h"

#include <gtest/gtest.h>

namespace {

struct PopupCase
{
    const char* name;
    QByteArray file;
    QMap<int, QString> expected;
};

class PopupTextsTest : public ::testing::TestWithParam<PopupCase>
{
};

TEST_P(PopupTextsTest, ReadsTopics)
{
    EXPECT_EQ(ParsePopupTexts(GetParam().file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PopupTextsTest,
    ::testing::Values(
        PopupCase{"Empty", "", {}},
        PopupCase{
            "TwoTopics", ".topic 1\nOne.\n\n.topic 20\nTwenty.\n", {{1, "One."}, {20, "Twenty."}}},
        PopupCase{
            "MultiLineKeepsInnerBreaks", ".topic 5\nfirst\nsecond\n\n", {{5, "first\nsecond"}}},
        PopupCase{"CrLfLines",
                  ".topic 7\r\nSeven.\r\n.topic 8\r\nEight.\r\n",
                  {{7, "Seven."}, {8, "Eight."}}},
        PopupCase{"TextBeforeFirstTopicIgnored", "preamble\n.topic 3\nThree.", {{3, "Three."}}},
        PopupCase{"BadNumberSkipsItsText", ".topic x\nlost\n.topic 4\nFour.", {{4, "Four."}}},
        PopupCase{"NegativeNumberSkipped", ".topic -2\nlost\n", {}},
        PopupCase{
            "TopicWordMustStandAlone", ".topics 9\nnot a topic\n.topic 9\nNine.", {{9, "Nine."}}},
        PopupCase{"IndentedMarker", "  .topic 6  \nSix.", {{6, "Six."}}},
        PopupCase{"LaterDuplicateWins", ".topic 1\nold\n.topic 1\nnew", {{1, "new"}}},
        PopupCase{"Utf8Text", ".topic 2\nCaf\xc3\xa9", {{2, QString::fromUtf8("Caf\xc3\xa9")}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
