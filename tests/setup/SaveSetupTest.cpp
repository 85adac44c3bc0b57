#include "setup/SaveSetup.h"

#include "common/SampleSource.h"
#include "common/ScratchMount.h"
#include "core/Settings.h"
#include "platform/ProgramError.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

NewsSource Source(const QByteArray& id, const QByteArray& symbolPage,
                  QList<QByteArray> symbols = {})
{
    return SampleSource(id, "Source " + id, symbolPage, std::move(symbols));
}

// Three sources, the first selected, and every outside call written to a log.
class SaveSetupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetSampleTable(settings, {Source("01", "http://a/?s=##,", {"IBM"}), Source("02", ""),
                                  Source("03", "http://c/?s=##,")});
        settings.MonitorMinutes = 5;
        settings.NewsCacheSize = 10;
        settings.MonitorAll = false;

        entries.SourceId = "01";
        entries.Symbols = {"IBM"};
        entries.MonitorTime = "5";
        entries.NewsCacheSize = "10";
        entries.MonitorAll = false;
        entries.RunAtStartup = true;

        services.CheckSymbol = [this](const NewsSource& source, const QByteArray& symbol) {
            log << "check " + symbol + " at " + source.Id;
            return !symbol.startsWith("BAD");
        };
        services.RestartNews = [this](std::optional<qint16> cache) {
            log << (cache ? "restart cache " + QString::number(*cache) : QString("restart"));
        };
        services.SetRunAtStartup = [this](bool on) { log << QString("startup %1").arg(on); };
        services.SaveSettings = [this](Settings&) { log << "save"; };
    }

    std::optional<SaveRefusal> save() { return SaveSetup(settings, entries, services); }

    Settings settings;
    SetupEntries entries;
    SaveServices services;
    QStringList log;
};

// Each refused entry: its message, where the focus goes, and nothing done or changed.
struct RefusalCase
{
    const char* name;
    std::function<void(SetupEntries&)> edit;
    QString message;
    SetupField focus;
};

class SaveRefusals : public SaveSetupTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SaveRefusals, ChangeNothing)
{
    GetParam().edit(entries);
    entries.SymbolsChanged = true;
    entries.Symbols = {"NEW"};
    const Settings before = settings;

    const auto refusal = save();

    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, GetParam().message);
    EXPECT_EQ(refusal->Focus, GetParam().focus);
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    EXPECT_EQ(settings.NewsSources, before.NewsSources);
    EXPECT_EQ(settings.SelectedSource, before.SelectedSource);
    EXPECT_EQ(settings.MonitorMinutes, before.MonitorMinutes);
}

const QString badProxy = "Invalid proxy address";
const QString badTime = "Invalid Monitor time. Must be at least 1";
const QString badCache = "Invalid Cache Size. Must be at least 1";

void Proxy(SetupEntries& e, const QByteArray& address, const QByteArray& port)
{
    e.UseProxy = true;
    e.ProxyAddress = address;
    e.ProxyPort = port;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SaveRefusals,
    ::testing::Values(
        RefusalCase{"ProxyWithoutAddress", [](SetupEntries& e) { Proxy(e, "", "8080"); }, badProxy,
                    SetupField::None},
        RefusalCase{"ProxyWithoutPort", [](SetupEntries& e) { Proxy(e, "proxy", ""); }, badProxy,
                    SetupField::None},
        RefusalCase{"ProxyPortZero", [](SetupEntries& e) { Proxy(e, "proxy", "00"); }, badProxy,
                    SetupField::None},
        RefusalCase{"ProxyPortAboveRange", [](SetupEntries& e) { Proxy(e, "proxy", "65536"); },
                    badProxy, SetupField::None},
        RefusalCase{"ProxyPortNotANumber", [](SetupEntries& e) { Proxy(e, "proxy", "80a"); },
                    badProxy, SetupField::None},
        RefusalCase{"ProxyCheckedFirst",
                    [](SetupEntries& e) {
                        Proxy(e, "", "");
                        e.MonitorTime = "";
                    },
                    badProxy, SetupField::None},
        RefusalCase{"MonitorTimeEmpty", [](SetupEntries& e) { e.MonitorTime = ""; }, badTime,
                    SetupField::MonitorTime},
        RefusalCase{"MonitorTimeZero", [](SetupEntries& e) { e.MonitorTime = "00"; }, badTime,
                    SetupField::MonitorTime},
        RefusalCase{"MonitorTimeBeforeCache",
                    [](SetupEntries& e) {
                        e.MonitorTime = "0";
                        e.NewsCacheSize = "0";
                    },
                    badTime, SetupField::MonitorTime},
        RefusalCase{"CacheEmpty", [](SetupEntries& e) { e.NewsCacheSize = ""; }, badCache,
                    SetupField::NewsCacheSize},
        RefusalCase{"CacheZero", [](SetupEntries& e) { e.NewsCacheSize = "0"; }, badCache,
                    SetupField::NewsCacheSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveSetupTest, ProxyPortsAtTheEdgesOfTheRangeAreKept)
{
    for (const QByteArray& port : {QByteArray("1"), QByteArray("65535"), QByteArray("08080")}) {
        Proxy(entries, "proxy.local", port);
        ASSERT_FALSE(save()) << port.toStdString();
        EXPECT_TRUE(settings.UseProxy);
        EXPECT_EQ(settings.ProxyAddress, "proxy.local");
        EXPECT_EQ(settings.ProxyPort, QByteArray::number(port.toInt()));
    }
}

TEST_F(SaveSetupTest, ProxyBoxesAreNotCheckedWhileProxyIsOff)
{
    entries.ProxyAddress = "";
    entries.ProxyPort = "";
    ASSERT_FALSE(save());
    EXPECT_FALSE(settings.UseProxy);
    EXPECT_EQ(settings.ProxyPort, "");
}

TEST_F(SaveSetupTest, RefusedSymbolLeavesEverySymbolAndTheSelection)
{
    settings.SelectedSource = 1;
    entries.SourceId = "03";
    entries.SymbolsChanged = true;
    entries.Symbols = {"MSFT", "", "BADX", "ORCL"};

    const auto refusal = save();

    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, "Symbol BADX is invalid");
    EXPECT_EQ(refusal->Focus, SetupField::Symbol);
    EXPECT_EQ(refusal->SymbolIndex, 2);
    EXPECT_EQ(log, (QStringList{"check MSFT at 03", "check BADX at 03"}));
    EXPECT_EQ(settings.NewsSources[1].Symbols.value(0), "IBM");
    EXPECT_EQ(settings.NewsSources[3].Symbols, QList<QByteArray>(10));
    EXPECT_EQ(settings.SelectedSource, 1);
    EXPECT_EQ(settings.SelectedSourceId, "01");
}

TEST_F(SaveSetupTest, SymbolsAreCheckedAgainstTheChosenSourceAndCopiedToIt)
{
    entries.SourceId = "03";
    entries.SymbolsChanged = true;
    entries.Symbols = {"MSFT", "", "ORCL"};

    ASSERT_FALSE(save());

    EXPECT_EQ(log, (QStringList{"check MSFT at 03", "check ORCL at 03", "save", "restart",
                                "restart cache 10", "startup 1"}));
    EXPECT_EQ(settings.NewsSources[3].Symbols,
              (QList<QByteArray>{"MSFT", "", "ORCL", "", "", "", "", "", "", ""}));
    EXPECT_EQ(settings.NewsSources[1].Symbols.value(0), "IBM");
    EXPECT_EQ(settings.SelectedSource, 3);
    EXPECT_EQ(settings.SelectedSourceId, "03");
    EXPECT_FALSE(settings.MonitorAll);
}

TEST_F(SaveSetupTest, ChangedCacheAloneRestartsTheNewsWithTheNewSize)
{
    entries.NewsCacheSize = "25";
    ASSERT_FALSE(save());
    EXPECT_EQ(log, (QStringList{"save", "restart cache 25", "startup 1"}));
    EXPECT_EQ(settings.NewsCacheSize, 25);
}

TEST_F(SaveSetupTest, ChangedSourceAloneMovesTheSelection)
{
    entries.SourceId = "02";
    ASSERT_FALSE(save());
    EXPECT_EQ(log, (QStringList{"save", "restart cache 10", "startup 1"}));
    EXPECT_EQ(settings.SelectedSourceId, "02");
    EXPECT_EQ(settings.SelectedSource, 2);
}

TEST_F(SaveSetupTest, UnchangedSourceSymbolsAndCacheLeaveTheNewsAlone)
{
    entries.MonitorTime = "7";
    entries.RunAtStartup = false;
    ASSERT_FALSE(save());
    EXPECT_EQ(log, (QStringList{"save", "startup 0"}));
    EXPECT_EQ(settings.MonitorMinutes, 7);
    EXPECT_FALSE(settings.RunAtStartup);
}

// Without a symbol entered in this save, the mode turns to all news.
struct ModeCase
{
    const char* name;
    bool symbolsChanged;
    QList<QByteArray> symbols;
    bool monitorAll;
};

class SaveMode : public SaveSetupTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(SaveMode, FollowsTheEnteredSymbols)
{
    entries.SymbolsChanged = GetParam().symbolsChanged;
    std::copy(GetParam().symbols.begin(), GetParam().symbols.end(), entries.Symbols.begin());
    entries.MonitorAll = false;
    ASSERT_FALSE(save());
    EXPECT_EQ(settings.MonitorAll, GetParam().monitorAll);
    EXPECT_EQ(entries.MonitorAll, GetParam().monitorAll);
}

INSTANTIATE_TEST_SUITE_P(Symbols, SaveMode,
                         ::testing::Values(ModeCase{"SymbolsUntouched", false, {"IBM"}, true},
                                           ModeCase{"AllBoxesEmptied", true, {"", ""}, true},
                                           ModeCase{"SymbolEntered", true, {"", "AAPL"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveSetupTest, StoresEveryEntry)
{
    entries = SetupEntries{"01", {},   false,   false,  "12",  "34",  false,
                           true, true, "proxy", "3128", false, "DP-2"};
    ASSERT_FALSE(save());
    EXPECT_FALSE(settings.RunAtStartup);
    EXPECT_EQ(settings.MonitorMinutes, 12);
    EXPECT_EQ(settings.NewsCacheSize, 34);
    EXPECT_FALSE(settings.TickerVisible);
    EXPECT_TRUE(settings.MonitorAll);
    EXPECT_TRUE(settings.UseProxy);
    EXPECT_EQ(settings.ProxyAddress, "proxy");
    EXPECT_EQ(settings.ProxyPort, "3128");
    EXPECT_FALSE(settings.MakeVisible);
    EXPECT_EQ(settings.Monitor, "DP-2");
}

// The store refuses the save (its disk is full): the settings in memory, the strip and
// the start entry stay as they were, and the store's reason reaches the caller.
TEST_F(ScratchMount, ASaveTheStoreRefusesChangesNothing)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    Settings settings;
    SetSampleTable(settings, {Source("01", "http://a/?s=##,", {"IBM"}), Source("02", "")});
    settings.NewsCacheSize = 10;
    SaveSettings(settings);
    const Settings before = settings;

    SetupEntries entries;
    entries.SourceId = "02";
    entries.MonitorTime = "5";
    entries.NewsCacheSize = "12";
    entries.UseProxy = true;
    entries.ProxyAddress = "proxy.example";
    entries.ProxyPort = "3128";
    // More than the scratch disk holds.
    entries.Preferences.WatchWords = QByteArray(512 * 1024, 'w');
    QStringList log;
    SaveServices services;
    services.CheckSymbol = [](const NewsSource&, const QByteArray&) { return true; };
    services.RestartNews = [&log](std::optional<qint16>) { log << "restart"; };
    services.SetRunAtStartup = [&log](bool) { log << "startup"; };
    services.SaveSettings = [](Settings& s) { SaveSettings(s); };

    Fill();
    QString failure;
    try {
        SaveSetup(settings, entries, services);
    } catch (const ProgramError& error) {
        failure = error.Description;
    }
    EXPECT_TRUE(failure.contains("the disk is full")) << failure.toStdString();
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
    EXPECT_EQ(settings.NewsCacheSize, 10);
    EXPECT_FALSE(settings.UseProxy);
    EXPECT_EQ(settings.SelectedSourceId, "01");
    EXPECT_EQ(settings.SelectedSource, 1);
    EXPECT_EQ(settings.FlagsText, before.FlagsText);
    EXPECT_EQ(settings.Preferences, before.Preferences);
    EXPECT_EQ(settings.NewsSources, before.NewsSources);

    Free();
    Settings stored;
    LoadSettings(stored);
    EXPECT_EQ(stored.NewsCacheSize, 10);
    EXPECT_FALSE(stored.UseProxy);
    EXPECT_EQ(stored.SelectedSourceId, "01");
    qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace
