#include "core/Settings.h"

#include "Version.h"
#include "core/NewsSourceUpdate.h"
#include "core/OwnFeeds.h"
#include "core/StoredValues.h"
#include "core/UpdateFile.h"
#include "core/ValueChecks.h"
#include "platform/ProgramError.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <random>

Q_LOGGING_CATEGORY(lcSettings, "zarvane.settings", QtWarningMsg)

namespace {

const QByteArray kScrambleKey = "qorvtandelimsbwupyhkcx";
constexpr int kFlagsLength = 50;

std::mt19937& Random()
{
    static std::mt19937 generator;
    return generator;
}

void SeedFromClock()
{
    Random().seed(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

char RandomDigit()
{
    return char('0' + std::uniform_int_distribution<int>(0, 8)(Random()));
}

QByteArray TwoDigits(qint16 number)
{
    return QByteArray::number(number).rightJustified(2, '0').left(2);
}

QByteArray Fixed(const QByteArray& text, int length)
{
    return text.leftJustified(length, ' ', true);
}

QByteArray ReadValue(cRegistry& registry, const QByteArray& name)
{
    registry.setValueKey(name);
    registry.setValueType(REG_SZ);
    if (!IsScrambledValue(name))
        return registry.Value();
    registry.setKeyValue(kScrambleKey);
    const QByteArray text = registry.Value();
    registry.setKeyValue(QByteArray());
    return text;
}

void WriteValue(cRegistry& registry, const QByteArray& name, const QByteArray& text)
{
    registry.setValueKey(name);
    registry.setValueType(REG_SZ);
    if (IsScrambledValue(name))
        registry.setKeyValue(kScrambleKey);
    registry.setValue(text);
    registry.setKeyValue(QByteArray());
}

// A stored text the program cannot read is read as missing, that is as the value's default, and
// what is wrong with it is told; a missing one is the default without a word.
QByteArray ReadChecked(cRegistry& registry, const QByteArray& name, QStringList* problems)
{
    const QByteArray text = ReadValue(registry, name);
    const QString problem = text.isEmpty() ? QString() : StoredValueProblem(name, text);
    if (problem.isEmpty())
        return text;
    problems->append(problem.contains(QLatin1String(name))
                         ? problem
                         : QStringLiteral("%1: %2").arg(QLatin1String(name), problem));
    return {};
}

void LoadPreferences(cRegistry& registry, TickerPreferences& p, QStringList* problems)
{
    p = TickerPreferences{};
    for (const QByteArray& name : PreferenceValueNames()) {
        const QByteArray text = ReadChecked(registry, name, problems);
        if (!text.isEmpty())
            SetPreferenceText(p, name, text);
    }
}

// Only what differs from its default is stored: a store that never saw a preference stays as
// it was.
void SavePreferences(cRegistry& registry, const TickerPreferences& p)
{
    const TickerPreferences defaults;
    for (const QByteArray& name : PreferenceValueNames()) {
        const QByteArray text = PreferenceText(p, name);
        if (text != PreferenceText(defaults, name))
            WriteValue(registry, name, text);
        else if (!ReadValue(registry, name).isEmpty())
            registry.DeleteValue();
    }
}

// Own feeds are parsed apart from the table, so that they touch neither the definitions
// version nor the selection; a record that does not read as an own feed is left out.
void ReadOwnFeeds(cRegistry& registry, NewsSourceTable& table)
{
    table.OwnFeeds.clear();
    const int count =
        std::clamp(ReadValue(registry, StoredName(Stored::OwnFeedCount)).toInt(), 0, MaxOwnFeeds);
    for (int i = 1; i <= count; ++i) {
        NewsSourceTable scratch;
        scratch.NewsSources.resize(2);
        SizeSymbols(scratch.NewsSources[1]);
        const bool read =
            ParseNewsSource(scratch, 1, ReadValue(registry, StoredName(Stored::OwnFeed, i)));
        const NewsSource& feed = scratch.NewsSources[1];
        const bool taken = std::any_of(table.OwnFeeds.cbegin(), table.OwnFeeds.cend(),
                                       [&feed](const NewsSource& f) { return f.Id == feed.Id; });
        if (read && IsOwnFeedId(feed.Id) && !taken)
            table.OwnFeeds.append(feed);
    }
}

void WriteOwnFeeds(cRegistry& registry, const NewsSourceTable& table)
{
    WriteValue(registry, StoredName(Stored::OwnFeedCount),
               QByteArray::number(table.OwnFeeds.size()));
    NewsSourceTable scratch;
    scratch.NewsSources.resize(2);
    for (int i = 0; i < table.OwnFeeds.size(); ++i) {
        scratch.NewsSources[1] = table.OwnFeeds[i];
        WriteValue(registry, StoredName(Stored::OwnFeed, i + 1), FormatNewsSource(scratch, 1));
    }
}

} // namespace

bool IsOwnFeedValue(const QByteArray& name)
{
    const StoredValue* row = FindStoredValue(name);
    return row && ReadByProgram(name) &&
           (row->Name == StoredName(Stored::OwnFeedCount) ||
            row->Name == StoredName(Stored::OwnFeed));
}

QByteArray ScrambleKey()
{
    return kScrambleKey;
}

cRegistry OpenSettingsKey()
{
    cRegistry registry;
    registry.setKeyValue(QByteArray());
    registry.setClassKey(HKEY_CURRENT_USER);
    registry.setSectionKey(QByteArray("Software\\Orvenix\\") + kProgramName + "\\");
    registry.setValueType(REG_SZ);
    return registry;
}

void SetDefaultSettings(Settings& s)
{
    s.RunAtStartup = true;
    s.MonitorMinutes = 1;
    s.NewsCacheSize = 10;
    s.TickerVisible = true;
    s.MakeVisible = true;
    s.MonitorAll = true;
    s.SelectedSourceId = "00";
    s.DefinitionsVersion = "100";
    s.UpdateSite = ZARVANE_UPDATE_SITE;
    s.NewVersionURL = ZARVANE_NEW_VERSION_URL;
    s.ContactEmail = ZARVANE_CONTACT_EMAIL;
    s.SelectedSource = 0;
    SeedFromClock();
    QByteArray digits;
    for (int i = 0; i < 10; ++i)
        digits += RandomDigit();
    s.InstallationNumberK = digits;
    s.InstallationNumberS = digits;
}

void PackFlags(Settings& s)
{
    SeedFromClock();
    QByteArray flags(kFlagsLength, '0');
    for (char& c : flags)
        c = RandomDigit();
    auto put = [&flags](int position, const QByteArray& text) {
        flags.replace(position - 1, text.size(), text);
    };
    put(1, s.RunAtStartup ? "1" : "0");
    put(2, TwoDigits(s.MonitorMinutes));
    put(4, TwoDigits(s.NewsCacheSize));
    put(6, s.TickerVisible ? "1" : "0");
    put(7, s.MakeVisible ? "1" : "0");
    put(9, Fixed(s.DistributionCode, 10));
    put(19, Fixed(s.InstallationNumberK, 10));
    put(29, s.MonitorAll ? "1" : "0");
    put(30, Fixed(s.SelectedSourceId, 2));
    put(32, TwoDigits(s.NewsSourceCount));
    put(34, Fixed(s.InstallationNumberS, 10));
    s.FlagsText = flags;
}

namespace {

void ReadPackedFlags(Settings& s)
{
    if (s.FlagsText.trimmed().isEmpty()) {
        SetDefaultSettings(s);
        PackFlags(s);
    }
    ReadFlags(s, Fixed(s.FlagsText, kFlagsLength), &s.StoreProblems);
}

} // namespace

void UnpackFlags(Settings& s)
{
    ReadPackedFlags(s);
    SetRunAtStartup(s.RunAtStartup);
}

namespace {

// A store without sources (first run, or a table emptied) starts from the table the program
// ships, read as the update server's file would be. The definitions version and the chosen
// source's id stay the store's, so the update server's next table is applied as it would have
// been, and a source chosen before is chosen again when it comes back.
void ApplyBuiltInSources(Settings& s)
{
    QFile file(QStringLiteral(":/zarvane/BuiltInSources.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    const QByteArray version = s.DefinitionsVersion;
    const QByteArray chosen = s.SelectedSourceId;
    ApplyNewsSources(s, text, ReadUpdateFile(text));
    s.DefinitionsVersion = version;
    s.SelectedSourceId = chosen;
}

} // namespace

namespace {

// Everything but the start entry, which only the program itself writes.
void ReadSettings(Settings& s)
{
    s.SelectedSource = 1;
    s.StoreProblems.clear();
    cRegistry registry = OpenSettingsKey();
    s.DefinitionsVersion = ReadValue(registry, StoredName(Stored::Version));
    if (s.DefinitionsVersion.isEmpty())
        s.DefinitionsVersion = QByteArray::number(ZARVANE_VERSION_MAJOR) +
                               QByteArray::number(ZARVANE_VERSION_MINOR) +
                               QByteArray::number(ZARVANE_VERSION_PATCH);
    const QByteArray useProxy =
        ReadChecked(registry, StoredName(Stored::UseProxy), &s.StoreProblems);
    s.UseProxy = useProxy == "True";
    s.ProxyAddress = ReadValue(registry, StoredName(Stored::ProxyAddress));
    s.ProxyPort = ReadChecked(registry, StoredName(Stored::ProxyPort), &s.StoreProblems);
    s.FlagsText = Fixed(ReadValue(registry, StoredName(Stored::Flags)), kFlagsLength);
    s.UpdateSite = ReadValue(registry, StoredName(Stored::UpdateSite));
    s.NewVersionURL = ReadValue(registry, StoredName(Stored::NewVersionURL));
    s.ContactEmail = ReadValue(registry, StoredName(Stored::ContactEmail));
    s.Monitor = ReadValue(registry, StoredName(Stored::Monitor));
    s.SelectedSources = ParseSourceIds(
        ReadChecked(registry, StoredName(Stored::SelectedSources), &s.StoreProblems));
    ReadPackedFlags(s);
    LoadPreferences(registry, s.Preferences, &s.StoreProblems);
    if (s.NewsSourceCount < 0)
        s.NewsSourceCount = 0;
    s.NewsSources.resize(s.NewsSourceCount + 1);
    for (int i = 1; i <= s.NewsSourceCount; ++i) {
        SizeSymbols(s.NewsSources[i]);
        ParseNewsSource(s, i, ReadChecked(registry, StoredName(Stored::Site, i), &s.StoreProblems));
    }
    ReadOwnFeeds(registry, s);
    SelectOwnFeed(s);
    if (s.NewsSourceCount == 0)
        ApplyBuiltInSources(s);
}

} // namespace

void LoadSettings(Settings& s)
{
    ReadSettings(s);
    SetRunAtStartup(s.RunAtStartup);
}

QList<QByteArray> StoredSourceIds()
{
    Settings s;
    ReadSettings(s);
    QList<QByteArray> ids;
    for (int slot = 1; slot <= s.LastSlot(); ++slot)
        ids.append(s.At(slot)->Id);
    return ids;
}

void SaveSettings(Settings& s)
{
    PackFlags(s);
    cRegistry registry = OpenSettingsKey();
    StoreTransaction transaction;
    WriteValue(registry, StoredName(Stored::Version), s.DefinitionsVersion);
    WriteValue(registry, StoredName(Stored::UseProxy), s.UseProxy ? "True" : "False");
    WriteValue(registry, StoredName(Stored::ProxyAddress), s.ProxyAddress);
    WriteValue(registry, StoredName(Stored::ProxyPort), s.ProxyPort);
    for (int i = 1; i <= s.NewsSourceCount && i < s.NewsSources.size(); ++i)
        WriteValue(registry, StoredName(Stored::Site, i), FormatNewsSource(s, i));
    WriteOwnFeeds(registry, s);
    WriteValue(registry, StoredName(Stored::Flags), s.FlagsText);
    WriteValue(registry, StoredName(Stored::UpdateSite), s.UpdateSite);
    WriteValue(registry, StoredName(Stored::NewVersionURL), s.NewVersionURL);
    WriteValue(registry, StoredName(Stored::ContactEmail), s.ContactEmail);
    WriteValue(registry, StoredName(Stored::Monitor), s.Monitor);
    // A store that never read several sources stays as it was.
    const QByteArray sources = FormatSourceIds(s.SelectedSources);
    const QByteArray sourcesName = StoredName(Stored::SelectedSources);
    if (!sources.isEmpty())
        WriteValue(registry, sourcesName, sources);
    else if (!ReadValue(registry, sourcesName).isEmpty())
        registry.DeleteValue();
    SavePreferences(registry, s.Preferences);
    transaction.Commit();
}

void LoadOwnFeeds(NewsSourceTable& table)
{
    cRegistry registry = OpenSettingsKey();
    ReadOwnFeeds(registry, table);
}

void SaveOwnFeeds(const NewsSourceTable& table)
{
    cRegistry registry = OpenSettingsKey();
    StoreTransaction transaction;
    WriteOwnFeeds(registry, table);
    transaction.Commit();
}

void SetRunAtStartup(bool on)
{
    cRegistry registry;
    registry.setClassKey(HKEY_CURRENT_USER);
    registry.setSectionKey(kRunKey);
    registry.setValueType(REG_SZ);
    registry.setValueKey(kProgramName);
    if (on) {
        registry.setValue('"' + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"/");
        return;
    }
    // Removing is best effort: an entry that cannot go must not end the load or the save that
    // asked for it; the next start tries again.
    try {
        if (!registry.Value().isEmpty())
            registry.DeleteValue();
    } catch (const ProgramError& error) {
        qCWarning(lcSettings) << "the start entry could not be removed:" << error.Description;
    }
}
