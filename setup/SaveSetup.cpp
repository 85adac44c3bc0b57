#include "setup/SaveSetup.h"

#include <QCoreApplication>

#include "core/Settings.h"

#include <QList>

namespace {

// The value of a box of digits; 0 when it holds no whole number.
int BoxNumber(const QByteArray& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

constexpr int lowestPort = 1;
constexpr int highestPort = 65535;

std::optional<SaveRefusal> CheckBoxes(const SetupEntries& entries)
{
    if (entries.UseProxy) {
        const int port = BoxNumber(entries.ProxyPort);
        if (entries.ProxyAddress.isEmpty() || port < lowestPort || port > highestPort)
            return SaveRefusal{QCoreApplication::translate("SaveSetup", "Invalid proxy address")};
    }
    if (BoxNumber(entries.MonitorTime) == 0)
        return SaveRefusal{
            QCoreApplication::translate("SaveSetup", "Invalid Monitor time. Must be at least 1"),
            SetupField::MonitorTime};
    if (BoxNumber(entries.NewsCacheSize) == 0)
        return SaveRefusal{
            QCoreApplication::translate("SaveSetup", "Invalid Cache Size. Must be at least 1"),
            SetupField::NewsCacheSize};
    return std::nullopt;
}

QList<int> SlotsOf(const Settings& settings, const QByteArray& id)
{
    QList<int> found;
    for (int slot = 1; slot <= settings.LastSlot(); ++slot) {
        if (const NewsSource* source = settings.At(slot); source && source->Id == id)
            found.append(slot);
    }
    return found;
}

// Every entered symbol is checked against the source the user chose before anything changes.
// The checks wait for downloads with events running, so they come before the settings are copied:
// nothing a news cycle changes meanwhile is lost.
std::optional<SaveRefusal> CheckSymbols(const Settings& settings, const SetupEntries& entries,
                                        const SaveServices& services, bool& anySymbol)
{
    const QList<int> chosen = SlotsOf(settings, entries.SourceId);
    if (chosen.isEmpty())
        return std::nullopt;
    const NewsSource source = *settings.At(chosen.first());
    for (int j = 0; j < int(entries.Symbols.size()); ++j) {
        const QByteArray& symbol = entries.Symbols[j];
        if (symbol.isEmpty())
            continue;
        anySymbol = true;
        if (!services.CheckSymbol(source, symbol)) {
            return SaveRefusal{QCoreApplication::translate("SaveSetup", "Symbol %1 is invalid")
                                   .arg(QString::fromLatin1(symbol)),
                               SetupField::Symbol, j};
        }
    }
    return std::nullopt;
}

void CopySymbols(Settings& settings, const SetupEntries& entries)
{
    for (int slot : SlotsOf(settings, entries.SourceId)) {
        NewsSource& source = *settings.At(slot);
        source.Symbols = QList<QByteArray>(entries.Symbols.begin(), entries.Symbols.end());
        settings.SelectedSource = static_cast<qint16>(slot);
    }
}

QByteArray PortText(const QByteArray& box)
{
    const int port = BoxNumber(box);
    return port > 0 ? QByteArray::number(port) : QByteArray();
}

} // namespace

std::optional<SaveRefusal> SaveSetup(Settings& current, SetupEntries& entries,
                                     const SaveServices& services)
{
    if (auto refusal = CheckBoxes(entries))
        return refusal;

    bool anySymbol = false;
    if (entries.SymbolsChanged) {
        if (auto refusal = CheckSymbols(current, entries, services, anySymbol))
            return refusal;
    }

    Settings settings = current;
    QList<std::optional<qint16>> restarts;
    if (entries.SymbolsChanged) {
        CopySymbols(settings, entries);
        restarts.append(std::nullopt);
    }

    const auto cache = static_cast<qint16>(BoxNumber(entries.NewsCacheSize));
    if (entries.SourceId != settings.SelectedSourceId || cache != settings.NewsCacheSize) {
        restarts.append(cache);
        settings.SelectedSourceId = entries.SourceId;
        // The news cycle reads the selected slot, so it must follow the chosen source.
        if (const QList<int> chosen = SlotsOf(settings, entries.SourceId); !chosen.isEmpty())
            settings.SelectedSource = static_cast<qint16>(chosen.first());
    }

    const QList<QByteArray> together =
        entries.SourceIds.size() > 1 ? entries.SourceIds : QList<QByteArray>();
    if (together != settings.SelectedSources) {
        if (restarts.isEmpty() || restarts.last() != cache)
            restarts.append(cache);
        settings.SelectedSources = together;
    }

    settings.RunAtStartup = entries.RunAtStartup;

    settings.NewsCacheSize = cache;
    settings.MonitorMinutes = static_cast<qint16>(BoxNumber(entries.MonitorTime));
    settings.TickerVisible = entries.TickerVisible;
    settings.MonitorAll = entries.MonitorAll;
    settings.UseProxy = entries.UseProxy;
    settings.ProxyAddress = entries.ProxyAddress;
    settings.ProxyPort = PortText(entries.ProxyPort);
    settings.MakeVisible = entries.MakeVisible;
    settings.Preferences = entries.Preferences;
    settings.Monitor = entries.Monitor;
    if (!anySymbol)
        settings.MonitorAll = true;

    services.SaveSettings(settings);
    current = std::move(settings);
    if (!anySymbol)
        entries.MonitorAll = true;
    for (const std::optional<qint16>& restart : std::as_const(restarts))
        services.RestartNews(restart);
    services.SetRunAtStartup(entries.RunAtStartup);
    return std::nullopt;
}
