#include "tools/SettingsText.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsText, EveryByteSurvivesEscapingAndTheFormIsOneAsciiLine)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QByteArray escaped = EscapeValue(all);
    for (const char c : escaped) {
        EXPECT_GE(static_cast<unsigned char>(c), 32);
        EXPECT_LT(static_cast<unsigned char>(c), 127);
    }
    EXPECT_EQ(UnescapeValue(escaped), all);
    EXPECT_EQ(EscapeValue("a\\b\r\n"), "a\\\\b\\r\\n");
    EXPECT_EQ(EscapeValue(" padded  "), " padded  ");
}

TEST(SettingsText, BrokenEscapesAreRefused)
{
    for (const char* text : {"\\", "a\\", "\\q", "\\x", "\\x4", "\\xg0", "\\x+1", "\\x 1"})
        EXPECT_FALSE(UnescapeValue(text).has_value()) << text;
}

TEST(SettingsText, ParsesLinesKeepsBlanksInValuesAndSkipsComments)
{
    QString error;
    const auto values = ParseSettingsText(
        "# header\r\n\nProxyAddress= proxy.local \r\nUpdateSite=http://h/u?a=b=c\n"
        "ContactEmail=\nSite1=1@@2@@3@@4@@5@@6@@7@@8@@9@@\\x00\n",
        &error);
    ASSERT_TRUE(values.has_value()) << error.toStdString();
    const QList<NamedValue> expected = {{"ProxyAddress", " proxy.local "},
                                        {"UpdateSite", "http://h/u?a=b=c"},
                                        {"ContactEmail", ""},
                                        {"Site1", QByteArray("1@@2@@3@@4@@5@@6@@7@@8@@9@@\0", 28)}};
    EXPECT_EQ(*values, expected);

    const QList<NamedValue> back = *ParseSettingsText(FormatSettingsText(expected), &error);
    EXPECT_EQ(back, expected);
}

TEST(SettingsText, ABadLineIsNamedByItsNumber)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"UseProxy=True\nno equals sign\n", "line 2"},
        {"=value\n", "line 1"},
        {"ok=1\n\nbad=\\z\n", "line 3"},
        {"UseProxy=yes\n", "UseProxy"},
        {"Flags=too short\n", "Flags"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ParseSettingsText(c.text, &error).has_value()) << c.text;
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

// Flags as the program packs them, with one field replaced.
QByteArray FlagsWith(int position, const QByteArray& text)
{
    QByteArray flags = "1011011"
                       "5"
                       "CODE      "
                       "1111111111"
                       "1"
                       "E1"
                       "03"
                       "2222222222"
                       "1234567";
    return flags.replace(position - 1, text.size(), text);
}

// The program reads these values in a fixed form; a tool must not store what it cannot read.
TEST(SettingsText, ValuesThatTheProgramCannotReadAreRefused)
{
    const struct
    {
        const char* name;
        QByteArray value;
        bool accepted;
    } cases[] = {
        {"UseProxy", "True", true},
        {"useproxy", "False", true},
        {"UseProxy", "true", false},
        {"UseProxy", "", false},
        {"ProxyPort", "", true},
        {"ProxyPort", "8080", true},
        {"ProxyPort", "65535", true},
        {"ProxyPort", "65536", false},
        {"ProxyPort", "80a", false},
        {"ProxyPort", "-1", false},
        {"ProxyPort", " 80", false},
        {"Flags", QByteArray(50, '1'), true},
        {"Flags", QByteArray(49, '1'), false},
        {"Flags", FlagsWith(1, ""), true},
        // Every field the program reads as a switch or a number, in and out of its range; the
        // text fields and the filler take anything.
        {"Flags", FlagsWith(1, "2"), false},
        {"Flags", FlagsWith(1, " "), false},
        {"Flags", FlagsWith(2, "00"), false},
        {"Flags", FlagsWith(2, "01"), true},
        {"Flags", FlagsWith(2, "99"), true},
        {"Flags", FlagsWith(2, " 5"), false},
        {"Flags", FlagsWith(4, "00"), false},
        {"Flags", FlagsWith(4, "-1"), false},
        {"Flags", FlagsWith(6, "x"), false},
        {"Flags", FlagsWith(7, "9"), false},
        {"Flags", FlagsWith(8, "x"), true},
        {"Flags", FlagsWith(9, "\x01\xff"), true},
        {"Flags", FlagsWith(29, "0"), true},
        {"Flags", FlagsWith(29, "T"), false},
        {"Flags", FlagsWith(30, "??"), true},
        {"Flags", FlagsWith(32, "00"), true},
        {"Flags", FlagsWith(32, "1x"), false},
        {"Flags", FlagsWith(44, "abcdefg"), true},
        {"Site3", "1@@2@@3@@4@@5@@6@@7@@8@@9@@", true},
        {"site12", "1@@2@@", false},
        {"Site1", "1@@2@@3@@4@@5@@6@@7@@8@@9@@" + QByteArray("S||").repeated(10) + "@@", true},
        {"Site1", "1@@2@@3@@4@@5@@6@@7@@8@@9@@" + QByteArray("S||").repeated(11) + "@@", false},
        {"OwnFeed2", "1@@2@@3@@4@@5@@6@@7@@8@@", false},
        {"SiteX", "anything", true},
        {"ProxyAddress", "any\ttext", true},
        {"", "x", false},
        {" Flags", "x", false},
        {"a=b", "x", false},
        {"a\nb", "x", false},
        {"PauseOnHover", "False", true},
        {"pauseonhover", "no", false},
        {"NotifyWatched", "", true},
        {"TickerSpeed", "2.5", true},
        {"TickerSpeed", "0.5", true},
        {"TickerSpeed", "4", true},
        {"TickerSpeed", "0", false},
        {"TickerSpeed", "4.5", false},
        {"TickerSpeed", "-1", false},
        {"TickerSpeed", "fast", false},
        {"TickerSpeed", "inf", false},
        {"WatchWords", "IBM, merger", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingValueProblem(c.name, c.value).isEmpty(), c.accepted)
            << c.name << "=" << c.value.constData();
    EXPECT_EQ(SettingValueProblem("Flags", FlagsWith(2, "00")),
              "Flags positions 2-3 (minutes between news cycles) holds a number from 01 to 99, "
              "not \"00\"");
}

} // namespace
