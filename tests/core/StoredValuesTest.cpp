#include "core/StoredValues.h"
#include "common/TempConfig.h"
#include "core/OwnFeeds.h"
#include "core/Settings.h"
#include "core/SourceMarks.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kSection = "Software\\Orvenix\\Zarvane\\";

// Every value a whole save writes is a row of the table, read by the program, and reads as its
// kind, unscrambled first where its row says it is scrambled.
TEST(StoredValuesTest, EveryValueASaveWritesIsInTheTable)
{
    TempConfig config;
    Settings s;
    LoadSettings(s);
    AddOwnFeed(s, {"Rates", "https://bank.example/rates.xml", ""});
    s.Preferences.WatchWords = "merger";
    s.Preferences.TickerSpeed = 2;
    s.Preferences.NotifyWatched = true;
    s.SelectedSources = {"YF", "FR"};
    s.Preferences.ShowSourceLabels = true;
    s.Preferences.SourceMarks = FormatSourceMarks({{"FR", {"Fed, 5%", "#3366ff"}}});
    SaveSettings(s);

    const QList<QByteArray> names =
        RegistryStore::Current().ValueNames(HKEY_CURRENT_USER, kSection);
    ASSERT_GT(names.size(), 10);
    cRegistry registry = OpenSettingsKey();
    for (const QByteArray& name : names) {
        const StoredValue* row = FindStoredValue(name);
        ASSERT_TRUE(row) << name.constData();
        EXPECT_TRUE(ReadByProgram(name)) << name.constData();
        registry.setValueKey(name);
        registry.setKeyValue(ScrambleKey());
        const QByteArray plain = registry.Value();
        registry.setKeyValue(QByteArray());
        const QByteArray stored =
            RegistryStore::Current().Read(HKEY_CURRENT_USER, kSection, name)->Data;
        // A plain value reads as its kind as it is stored; a scrambled one only unscrambled.
        if (row->Scrambled) {
            EXPECT_NE(stored, plain) << name.constData();
        }
        EXPECT_EQ(StoredValueProblem(name, row->Scrambled ? plain : stored), QString())
            << name.constData();
    }
}

TEST(StoredValuesTest, NamesAndNumbers)
{
    EXPECT_EQ(StoredName(Stored::Flags), "Flags");
    EXPECT_EQ(StoredName(Stored::Site, 12), "Site12");
    EXPECT_EQ(StoredName(Stored::OwnFeed, 3), "OwnFeed3");
    const struct
    {
        const char* name;
        bool read, scrambled;
    } cases[] = {
        {"flags", true, true},        {"Site1", true, true},         {"site99", true, true},
        {"Site100", false, true},     {"Site01", false, true},       {"Site0", false, true},
        {"Site", false, false},       {"SiteX", false, false},       {"OwnFeed99", true, false},
        {"OwnFeed100", false, false}, {"OwnFeedCount", true, false}, {"ownfeed", false, false},
        {"TickerSpeed", true, false}, {"Stray", false, false},       {"Monitor", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadByProgram(c.name), c.read) << c.name;
        EXPECT_EQ(IsScrambledValue(c.name), c.scrambled) << c.name;
    }
}

TEST(StoredValuesTest, EachKindRefusesWhatDoesNotReadAsIt)
{
    const struct
    {
        const char* name;
        QByteArray text;
        QString problem;
    } cases[] = {
        {"Flags", QByteArray(49, '1'), "Flags holds exactly 50 characters"},
        {"Flags", QByteArray(50, '1'), ""},
        {"useproxy", "yes", "UseProxy is True or False"},
        {"UseProxy", "", "UseProxy is True or False"},
        {"UseProxy", "True", ""},
        {"ProxyPort", "65536", "ProxyPort is a port number up to 65535"},
        {"ProxyPort", "+80", "ProxyPort is a port number up to 65535"},
        {"ProxyPort", "", ""},
        {"OwnFeedCount", "100", "OwnFeedCount is a number from 0 to 99"},
        {"Site4", "a@@b@@", "a news source record has nine fields, each ended by @@"},
        {"OwnFeed2", QByteArray("@@").repeated(9), ""},
        {"PauseOnHover", "1", "PauseOnHover is True or False"},
        {"PauseOnHover", "", ""},
        {"TickerSpeed", "inf", "TickerSpeed is a number from 0.5 to 4"},
        {"TickerSpeed", "4.5", "TickerSpeed is a number from 0.5 to 4"},
        {"TickerSpeed", "1.5", ""},
        {"Flags", QByteArray(50, '0'),
         "Flags positions 2-3 (minutes between news cycles) holds a number from 01 to 99, not "
         "\"00\""},
        {"SelectedSources", "YF,FR,A0", ""},
        {"SelectedSources", " YF , FR ", ""},
        {"SelectedSources", "YF;FR",
         "SelectedSources holds source ids separated by commas, not "
         "\"YF;FR\""},
        {"SelectedSources", "YF,F R",
         "SelectedSources holds source ids separated by commas, not "
         "\"F R\""},
        {"SourceMarks", "FR:Fed:#3366ff,A0:Bonds%20NZ:,YF::#FFAA00", ""},
        {"SourceMarks", "", ""},
        {"SourceMarks", "FR:Thirteen chars:",
         "SourceMarks holds entries ID:label:#rrggbb, a label of up to 12 characters, not "
         "\"FR:Thirteen chars:\""},
        {"SourceMarks", "FR:Fed:blue",
         "SourceMarks holds entries ID:label:#rrggbb, a label of up to 12 characters, not "
         "\"FR:Fed:blue\""},
        {"Stray", "anything", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredValueProblem(c.name, c.text), c.problem)
            << c.name << " " << c.text.constData();
}

// A label keeps any character, the separators and percent signs among them.
TEST(StoredValuesTest, SourceMarksRoundTrip)
{
    const SourceMarks marks{{"FR", {QString::fromUtf8("Fed: 5%, \xc3\xa9"), "#3366ff"}},
                            {"YF", {"", "#ffaa00"}},
                            {"A0", {"Bonds", ""}}};
    const QByteArray text = FormatSourceMarks(marks);
    EXPECT_EQ(StoredValueProblem("SourceMarks", text), QString()) << text.constData();
    EXPECT_EQ(ParseSourceMarks(text), marks);
    // A source with neither is not written; a broken entry is left out, the others read.
    EXPECT_EQ(FormatSourceMarks({{"SE", {}}}), "");
    EXPECT_EQ(ParseSourceMarks("FR:Fed:#3366FF,bad,YF:x:#12"),
              (SourceMarks{{"FR", {"Fed", "#3366ff"}}}));
}

} // namespace
