#include "core/Settings.h"
#include "common/SampleSource.h"
#include "common/TempConfig.h"
#include "core/OwnFeeds.h"
#include "platform/AutostartEntry.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QFile>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray kSection = "Software\\Orvenix\\Zarvane\\";

std::optional<RegistryStore::StoredValue> Stored(const QByteArray& name)
{
    return RegistryStore::Current().Read(HKEY_CURRENT_USER, kSection, name);
}

bool DigitsUpTo8(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '8'; });
}

NewsSource Source(const QByteArray& id)
{
    NewsSource s = SampleSource(id, "Name " + id, "http://news.invalid/s?q=##,");
    s.Version = "205";
    s.PageUrl = "http://news.invalid/" + id;
    s.PageMarkers = "a||~~b||~~c||~~d||~~e||~~f||~~g||~~";
    s.SymbolPageMarkers = "m~~";
    s.InvalidSymbolText = "Unknown symbol";
    s.Symbols[0] = "AAA";
    s.Symbols[9] = QByteArray("\x01\xff@", 3);
    return s;
}

class SettingsTest : public ::testing::Test
{
  protected:
    TempConfig config;
};

TEST_F(SettingsTest, FirstRunLayout)
{
    Settings s;
    s.DistributionCode = "ABC       ";
    UnpackFlags(s);
    const QByteArray f = s.FlagsText;
    ASSERT_EQ(f.size(), 50);
    EXPECT_EQ(f.left(7), "1011011");
    EXPECT_TRUE(DigitsUpTo8(f.mid(7, 1)));
    EXPECT_EQ(f.mid(8, 10), "ABC       ");
    EXPECT_TRUE(DigitsUpTo8(f.mid(18, 10)));
    EXPECT_EQ(f.mid(28, 5), "10000");
    EXPECT_EQ(f.mid(33, 10), f.mid(18, 10));
    EXPECT_TRUE(DigitsUpTo8(f.mid(43, 7)));

    EXPECT_TRUE(s.RunAtStartup);
    EXPECT_EQ(s.MonitorMinutes, 1);
    EXPECT_EQ(s.NewsCacheSize, 10);
    EXPECT_TRUE(s.TickerVisible && s.MakeVisible && s.MonitorAll);
    EXPECT_EQ(s.SelectedSourceId, "00");
    EXPECT_EQ(s.SelectedSource, 0);
    EXPECT_EQ(s.InstallationNumberK, s.InstallationNumberS);
    EXPECT_EQ(s.InstallationNumberK, f.mid(18, 10));
    EXPECT_FALSE(s.UpdateSite.isEmpty());
}

TEST_F(SettingsTest, FieldsPackAtTheirPositionsAndReadBack)
{
    struct Case
    {
        qint16 minutes, cache, count;
        QByteArray id;
        QByteArray packed; // positions 2-5, 30-33
        qint16 cacheBack;
        QByteArray idBack;
    } cases[] = {
        {5, 25, 3, "07",
         "0525"
         "0703",
         25, "07"},
        {99, 150, 12, "A",
         "9915"
         "A 12",
         15, "A "},
        {1, 10, 0, "XYZ",
         "0110"
         "XY00",
         10, "XY"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.MonitorMinutes = c.minutes;
        s.NewsCacheSize = c.cache;
        s.NewsSourceCount = c.count;
        s.SelectedSourceId = c.id;
        s.InstallationNumberK = "1234567890";
        s.InstallationNumberS = "0987654321";
        s.RunAtStartup = false;
        PackFlags(s);
        EXPECT_EQ(s.FlagsText.mid(1, 4) + s.FlagsText.mid(29, 4), c.packed);
        EXPECT_EQ(s.FlagsText.mid(33, 10), "0987654321");

        Settings back;
        back.FlagsText = s.FlagsText;
        UnpackFlags(back);
        EXPECT_EQ(back.MonitorMinutes, c.minutes);
        EXPECT_EQ(back.NewsCacheSize, c.cacheBack);
        EXPECT_EQ(back.NewsSourceCount, c.count);
        EXPECT_EQ(back.SelectedSourceId, c.idBack);
        EXPECT_EQ(back.InstallationNumberK, "1234567890");
        EXPECT_FALSE(back.RunAtStartup);
    }
}

TEST_F(SettingsTest, FieldsWithoutDigitsTakeTheirDefaults)
{
    Settings s;
    s.FlagsText = QByteArray("x"
                             "a5"
                             " 7"
                             "y"
                             "z"
                             "0"
                             "CODE      "
                             "1111111111"
                             "q"
                             "00"
                             "-1"
                             "2222222222")
                      .leftJustified(50, '0');
    UnpackFlags(s);
    EXPECT_TRUE(s.RunAtStartup);
    EXPECT_EQ(s.MonitorMinutes, 1);
    EXPECT_EQ(s.NewsCacheSize, 10);
    EXPECT_TRUE(s.TickerVisible);
    EXPECT_TRUE(s.MakeVisible);
    EXPECT_TRUE(s.MonitorAll);
    EXPECT_EQ(s.NewsSourceCount, 0);
    EXPECT_EQ(s.DistributionCode, "CODE      ");
    EXPECT_EQ(s.InstallationNumberS, "2222222222");
}

TEST_F(SettingsTest, SaveAndLoadRoundTripTheWholeSet)
{
    Settings s;
    LoadSettings(s);
    s.UseProxy = true;
    s.ProxyAddress = "proxy.invalid";
    s.ProxyPort = "3128";
    s.MonitorMinutes = 7;
    s.ContactEmail = "someone@zarvane.invalid";
    s.Monitor = "DP-2";
    s.NewsSources = {NewsSource{}, Source("01"), Source("02"), Source("03")};
    s.NewsSourceCount = 3;
    s.SelectedSourceId = "02";
    SaveSettings(s);

    // Value names stay plain, scrambled texts do not.
    ASSERT_TRUE(Stored("Site3"));
    EXPECT_NE(Stored("Site3")->Data, FormatNewsSource(s, 3));
    EXPECT_EQ(Stored("UseProxy")->Data, "True");
    EXPECT_EQ(Stored("Version")->Data, s.DefinitionsVersion);
    EXPECT_EQ(Stored("Monitor")->Data, "DP-2");

    Settings back;
    back.DistributionCode = "IGNORED   ";
    LoadSettings(back);
    EXPECT_EQ(back.DistributionCode, s.DistributionCode);
    EXPECT_EQ(back.InstallationNumberK, s.InstallationNumberK);
    EXPECT_TRUE(back.UseProxy);
    EXPECT_EQ(back.ProxyAddress, "proxy.invalid");
    EXPECT_EQ(back.ProxyPort, "3128");
    EXPECT_EQ(back.MonitorMinutes, 7);
    EXPECT_EQ(back.ContactEmail, "someone@zarvane.invalid");
    EXPECT_EQ(back.Monitor, "DP-2");
    EXPECT_EQ(back.UpdateSite, s.UpdateSite);
    EXPECT_EQ(back.NewVersionURL, s.NewVersionURL);
    ASSERT_EQ(back.NewsSourceCount, 3);
    ASSERT_EQ(back.NewsSources.size(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(back.NewsSources[i], s.NewsSources[i]) << i;
    EXPECT_EQ(back.SelectedSource, 2);
    EXPECT_EQ(back.DefinitionsVersion, "205");
    // One source alone stores no list at all.
    EXPECT_FALSE(Stored("SelectedSources"));
    EXPECT_EQ(back.ReadSources(), QList<const NewsSource*>{&back.NewsSources[2]});

    // Several are read in their order; an id the table no longer holds is passed over.
    back.SelectedSources = {"03", "09", "01"};
    SaveSettings(back);
    EXPECT_EQ(Stored("SelectedSources")->Data, "03,09,01");
    LoadSettings(s);
    EXPECT_EQ(s.SelectedSources, (QList<QByteArray>{"03", "09", "01"}));
    EXPECT_EQ(s.ReadSources(), (QList<const NewsSource*>{&s.NewsSources[3], &s.NewsSources[1]}));
    s.SelectedSources.clear();
    SaveSettings(s);
    EXPECT_FALSE(Stored("SelectedSources"));
}

TEST_F(SettingsTest, FirstLoadWritesNoSettings)
{
    Settings s;
    LoadSettings(s);
    EXPECT_EQ(s.DefinitionsVersion, "100");
    EXPECT_EQ(s.DistributionCode, QByteArray("100").leftJustified(10, ' '));
    EXPECT_TRUE(RegistryStore::Current().ValueNames(HKEY_CURRENT_USER, kSection).isEmpty());
    // The start entry follows the default: on.
    EXPECT_TRUE(ReadAutostartEntry(kProgramName));
}

// The built-in table: real feeds, so no test fetches them; each must at least be one.
TEST_F(SettingsTest, AStoreWithoutSourcesGetsTheBuiltInFeeds)
{
    Settings s;
    LoadSettings(s);
    ASSERT_GE(s.NewsSourceCount, 5);
    ASSERT_EQ(s.NewsSources.size(), s.NewsSourceCount + 1);
    EXPECT_EQ(s.SelectedSource, 1);
    EXPECT_EQ(s.DefinitionsVersion, "100");
    QSet<QByteArray> ids;
    bool perSymbol = false;
    for (int i = 1; i <= s.NewsSourceCount; ++i) {
        const NewsSource& r = s.NewsSources[i];
        EXPECT_EQ(r.Id.size(), 2) << i;
        EXPECT_FALSE(ids.contains(r.Id)) << i;
        ids.insert(r.Id);
        EXPECT_FALSE(r.Name.isEmpty()) << i;
        EXPECT_TRUE(IsFeedSource(r)) << i;
        EXPECT_EQ(r.Symbols.size(), 10) << i;
        for (const QByteArray& url : {r.PageUrl, r.SymbolPageUrl}) {
            const QUrl parsed(QString::fromLatin1(url), QUrl::StrictMode);
            EXPECT_TRUE(parsed.isValid() && !parsed.host().isEmpty() &&
                        (parsed.scheme() == "https" || parsed.scheme() == "http"))
                << url.constData();
        }
        perSymbol = perSymbol || r.SymbolPageUrl.contains("##");
    }
    EXPECT_TRUE(perSymbol);

    // A store emptied by the update server starts from the table again; its version and the
    // user's choice stay for the update server's next table.
    Settings empty;
    empty.DefinitionsVersion = "205";
    empty.SelectedSourceId = "Q7";
    empty.NewsSourceCount = 0;
    empty.NewsSources.resize(1);
    SaveSettings(empty);
    Settings back;
    LoadSettings(back);
    EXPECT_EQ(back.NewsSourceCount, s.NewsSourceCount);
    EXPECT_EQ(back.DefinitionsVersion, "205");
    EXPECT_EQ(back.SelectedSourceId, "Q7");
    EXPECT_EQ(back.SelectedSource, 1);

    // Stored sources are kept as they are.
    Settings one;
    one.NewsSources.append(Source("ZZ"));
    one.NewsSourceCount = 1;
    SaveSettings(one);
    LoadSettings(back);
    EXPECT_EQ(back.NewsSourceCount, 1);
    EXPECT_EQ(back.NewsSources[1].Id, "ZZ");
}

// Own feeds live in values of their own, beside whatever table the maker's sources come from.
TEST_F(SettingsTest, OwnFeedsKeepTheirValuesAndTheirChoice)
{
    Settings s;
    LoadSettings(s);
    ASSERT_GE(s.NewsSourceCount, 1);
    AddOwnFeed(s, {"Rates", "https://bank.example/rates.xml", ""});
    AddOwnFeed(s, {"Quotes", "http://q.example/rss", "http://q.example/rss?s=##"});
    s.OwnFeeds[1].Symbols[0] = "IBM";
    s.SelectedSourceId = "A1";
    SaveSettings(s);
    EXPECT_EQ(Stored("OwnFeedCount")->Data, "2");
    EXPECT_TRUE(Stored("OwnFeed2")->Data.startsWith("@@A1@@Quotes@@feed@@http://q.example/rss@@"));

    Settings back;
    LoadSettings(back);
    EXPECT_EQ(back.OwnFeeds, s.OwnFeeds);
    EXPECT_EQ(back.SelectedSource, back.NewsSourceCount + 2);
    EXPECT_EQ(back.Selected().Symbols.value(0), "IBM");
    EXPECT_EQ(back.DefinitionsVersion, s.DefinitionsVersion);

    // Only own feeds are read from these values, each id once.
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey("OwnFeedCount");
    registry.setValue("4");
    registry.setValueKey("OwnFeed3");
    registry.setValue("1@@05@@Maker's@@feed@@http://m.example/@@@@@@@@@@");
    registry.setValueKey("OwnFeed4");
    registry.setValue("1@@A1@@Twice@@feed@@http://t.example/@@@@@@@@@@");
    Settings strays;
    LoadSettings(strays);
    EXPECT_EQ(strays.OwnFeeds, s.OwnFeeds);

    RemoveOwnFeed(back, "A0");
    SaveOwnFeeds(back);
    NewsSourceTable own;
    LoadOwnFeeds(own);
    ASSERT_EQ(own.OwnFeeds.size(), 1);
    EXPECT_EQ(own.OwnFeeds[0].Id, "A1");
}

TEST_F(SettingsTest, UseProxyReadsTrueOnlyFromTrue)
{
    const struct
    {
        std::optional<QByteArray> stored;
        bool expected;
    } cases[] = {{QByteArray("True"), true},
                 {QByteArray("False"), false},
                 {std::nullopt, false},
                 {QByteArray("true"), false},
                 {QByteArray("1"), false}};
    for (const auto& c : cases) {
        RegistryStore::Current().DeleteValue(HKEY_CURRENT_USER, kSection, "UseProxy");
        if (c.stored)
            RegistryStore::Current().Write(HKEY_CURRENT_USER, kSection, "UseProxy",
                                           {REG_SZ, *c.stored});
        Settings s;
        LoadSettings(s);
        EXPECT_EQ(s.UseProxy, c.expected) << c.stored.value_or("missing").constData();
    }
}

// A store written by another hand may hold what the program cannot read: each such value is
// read as its default and named once, and the rest of the store reads as it is.
TEST_F(SettingsTest, WhatTheProgramCannotReadIsReadAsTheDefaultAndNamedOnce)
{
    const QByteArray good = "1"
                            "05"
                            "25"
                            "0"
                            "0"
                            "5"
                            "CODE      "
                            "1111111111"
                            "0"
                            "E1"
                            "01"
                            "2222222222"
                            "1234567";
    const auto flags = [&good](int position, const QByteArray& text) {
        return QByteArray(good).replace(position - 1, text.size(), text);
    };
    const QByteArray record = "100@@E1@@Wire@@@@http://h/@@a~~@@@@@@@@";
    const struct
    {
        QByteArray name;
        QByteArray text;
        const char* named;
        std::function<bool(const Settings&)> defaulted;
    } cases[] = {
        {"Flags", flags(1, "x"), "position 1", [](const Settings& s) { return s.RunAtStartup; }},
        {"Flags", flags(2, "00"), "positions 2-3",
         [](const Settings& s) { return s.MonitorMinutes == 1; }},
        {"Flags", flags(4, "00"), "positions 4-5",
         [](const Settings& s) { return s.NewsCacheSize == 10; }},
        {"Flags", flags(6, "7"), "position 6", [](const Settings& s) { return s.TickerVisible; }},
        {"Flags", flags(7, "-"), "position 7", [](const Settings& s) { return s.MakeVisible; }},
        {"Flags", flags(29, "y"), "position 29", [](const Settings& s) { return s.MonitorAll; }},
        {"Flags", flags(32, "x1"), "positions 32-33",
         [](const Settings& s) { return s.NewsSources.value(1).Id != "E1"; }},
        {"UseProxy", "yes", "UseProxy", [](const Settings& s) { return !s.UseProxy; }},
        {"ProxyPort", "99999", "ProxyPort",
         [](const Settings& s) { return s.ProxyPort.isEmpty(); }},
        {"Site1", "100@@E1@@Wire@@", "Site1",
         [](const Settings& s) { return s.NewsSources.value(1).Name.isEmpty(); }},
        {"TickerSpeed", "40", "TickerSpeed",
         [](const Settings& s) { return s.Preferences.TickerSpeed == 1; }},
        {"PauseOnHover", "no", "PauseOnHover",
         [](const Settings& s) { return s.Preferences.PauseOnHover; }},
    };
    for (const auto& c : cases) {
        RegistryStore::Current().DeleteKey(HKEY_CURRENT_USER, kSection);
        const auto put = [](const QByteArray& name, const QByteArray& text) {
            cRegistry registry = OpenSettingsKey();
            registry.setValueKey(name);
            if (IsScrambledValue(name))
                registry.setKeyValue(ScrambleKey());
            registry.setValue(text);
        };
        put("Flags", good);
        put("Site1", record);
        put(c.name, c.text);
        Settings s;
        LoadSettings(s);
        ASSERT_EQ(s.StoreProblems.size(), 1) << c.name.constData() << " " << c.named;
        EXPECT_TRUE(s.StoreProblems[0].contains(QLatin1String(c.named)))
            << s.StoreProblems[0].toStdString();
        EXPECT_TRUE(c.defaulted(s)) << c.name.constData() << " " << c.named;
        // The rest reads as stored.
        if (c.name != "Flags")
            EXPECT_EQ(s.MonitorMinutes, 5);
        if (c.name != "Site1" && s.NewsSourceCount == 1)
            EXPECT_EQ(s.NewsSources.value(1).Name, "Wire");
        EXPECT_EQ(s.InstallationNumberS, "2222222222");
    }
}

TEST_F(SettingsTest, StartEntryFollowsTheStoredSetting)
{
    Settings s;
    LoadSettings(s);
    s.RunAtStartup = false;
    SaveSettings(s);
    ASSERT_TRUE(ReadAutostartEntry(kProgramName));

    Settings back;
    LoadSettings(back);
    EXPECT_FALSE(back.RunAtStartup);
    EXPECT_FALSE(QFile::exists(AutostartPath(kProgramName)));
    // Off with no entry is silent.
    EXPECT_NO_THROW(SetRunAtStartup(false));
    SetRunAtStartup(true);
    const auto entry = ReadAutostartEntry(kProgramName);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->startsWith('"'));
    EXPECT_TRUE(entry->endsWith("\"/"));
}

TEST(ScrambledNamesTest, ToolsCanAskWhichValuesAreScrambled)
{
    for (const char* name :
         {"Flags", "UpdateSite", "NewVersionURL", "ContactEmail", "Site1", "site12"})
        EXPECT_TRUE(IsScrambledValue(name)) << name;
    for (const char* name : {"Version", "UseProxy", "ProxyAddress", "ProxyPort", "Site", "SiteX"})
        EXPECT_FALSE(IsScrambledValue(name)) << name;
    const QByteArray key = ScrambleKey();
    EXPECT_EQ(key.size(), 22);
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

} // namespace
