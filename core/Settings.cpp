#include "core/Settings.h"

#include "Version.h"
#include "core/FetchState.h"
#include "core/NewsSourceUpdate.h"
#include "core/OwnFeeds.h"
#include "core/SourceMarks.h"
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

// Where the empty text is the default, nothing is stored for it.
void StoreOrDelete(cRegistry& registry, const QByteArray& name, const QByteArray& text)
{
    if (!text.isEmpty())
        WriteValue(registry, name, text);
    else if (!ReadValue(registry, name).isEmpty())
        registry.DeleteValue();
}

// The own feeds before that are no longer there.
QList<QByteArray> RemovedOwnFeeds(const NewsSourceTable& before, const NewsSourceTable& after)
{
    QList<QByteArray> gone;
    for (const NewsSource& feed : before.OwnFeeds) {
        if (std::none_of(after.OwnFeeds.cbegin(), after.OwnFeeds.cend(),
                         [&feed](const NewsSource& kept) { return kept.Id == feed.Id; }))
            gone.append(feed.Id);
    }
    return gone;
}

// Per-source values name a source by its id, and an own feed added later takes the first free
// one: what names a removed feed goes with it, or the new feed would be read with the others and
// marked as the removed one.
void DropSources(QList<QByteArray>& readTogether, QByteArray& sourceMarks,
                 const QList<QByteArray>& gone)
{
    readTogether.removeIf([&gone](const QByteArray& id) { return gone.contains(id); });
    SourceMarks marks = ParseSourceMarks(sourceMarks);
    if (marks.removeIf([&gone](SourceMarks::iterator mark) { return gone.contains(mark.key()); }) >
        0)
        sourceMarks = FormatSourceMarks(marks);
}

// The same in the store, and the fetch states too, so that the new feed is not asked with the
// removed one's validators, nor paused or given up for it.
void DropSources(cRegistry& registry, const QList<QByteArray>& gone)
{
    if (gone.isEmpty())
        return;
    const QByteArray sourcesName = StoredName(Stored::SelectedSources);
    QList<QByteArray> sources = ParseSourceIds(ReadValue(registry, sourcesName));
    const qsizetype count = sources.size();
    const QByteArray marksName = "SourceMarks";
    const QByteArray marksBefore = ReadValue(registry, marksName);
    QByteArray marks = marksBefore;
    DropSources(sources, marks, gone);
    if (sources.size() != count)
        StoreOrDelete(registry, sourcesName, FormatSourceIds(sources));
    if (marks != marksBefore)
        StoreOrDelete(registry, marksName, marks);

    const QByteArray statesName = StoredName(Stored::FetchStates);
    const QByteArray statesBefore = ReadValue(registry, statesName);
    QByteArray states = statesBefore;
    for (const QByteArray& id : gone)
        states = WithFetchState(states, id, {});
    if (states != statesBefore)
        StoreOrDelete(registry, statesName, states);
}

// Returns the ids of the own feeds the store held and no longer holds; what named them is gone
// from the store.
QList<QByteArray> WriteOwnFeeds(cRegistry& registry, const NewsSourceTable& table)
{
    NewsSourceTable before;
    ReadOwnFeeds(registry, before);
    WriteValue(registry, StoredName(Stored::OwnFeedCount),
               QByteArray::number(table.OwnFeeds.size()));
    NewsSourceTable scratch;
    scratch.NewsSources.resize(2);
    for (int i = 0; i < table.OwnFeeds.size(); ++i) {
        scratch.NewsSources[1] = table.OwnFeeds[i];
        WriteValue(registry, StoredName(Stored::OwnFeed, i + 1), FormatNewsSource(scratch, 1));
    }
    const QList<QByteArray> gone = RemovedOwnFeeds(before, table);
    DropSources(registry, gone);
    return gone;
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
    DropSources(s.SelectedSources, s.Preferences.SourceMarks, WriteOwnFeeds(registry, s));
    WriteValue(registry, StoredName(Stored::Flags), s.FlagsText);
    WriteValue(registry, StoredName(Stored::UpdateSite), s.UpdateSite);
    WriteValue(registry, StoredName(Stored::NewVersionURL), s.NewVersionURL);
    WriteValue(registry, StoredName(Stored::ContactEmail), s.ContactEmail);
    WriteValue(registry, StoredName(Stored::Monitor), s.Monitor);
    // A store that never read several sources stays as it was.
    StoreOrDelete(registry, StoredName(Stored::SelectedSources),
                  FormatSourceIds(s.SelectedSources));
    SavePreferences(registry, s.Preferences);
    transaction.Commit();
}

void LoadOwnFeeds(NewsSourceTable& table)
{
    cRegistry registry = OpenSettingsKey();
    ReadOwnFeeds(registry, table);
}

void SaveOwnFeeds(Settings& settings)
{
    cRegistry registry = OpenSettingsKey();
    StoreTransaction transaction;
    const QList<QByteArray> gone = WriteOwnFeeds(registry, settings);
    transaction.Commit();
    DropSources(settings.SelectedSources, settings.Preferences.SourceMarks, gone);
}

void ForgetRemovedOwnFeeds(const NewsSourceTable& before)
{
    cRegistry registry = OpenSettingsKey();
    NewsSourceTable now;
    ReadOwnFeeds(registry, now);
    StoreTransaction transaction;
    DropSources(registry, RemovedOwnFeeds(before, now));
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
