#pragma once

#include "core/Settings.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// What the settings dialog holds when the user presses Save.
struct SetupEntries
{
    QByteArray SourceId; // tag of the checked source button
    std::array<QByteArray, 10> Symbols;
    bool SymbolsChanged = false;
    bool RunAtStartup = false;
    QByteArray MonitorTime;
    QByteArray NewsCacheSize;
    bool TickerVisible = true;
    bool MonitorAll = true;
    bool UseProxy = false;
    QByteArray ProxyAddress;
    QByteArray ProxyPort;
    bool MakeVisible = true;
    QByteArray Monitor; // empty for the primary monitor
    TickerPreferences Preferences;
    // The sources read together, SourceId first; one alone is the chosen source only.
    QList<QByteArray> SourceIds;
};

// The box a refused save sends the user back to.
enum class SetupField { None, MonitorTime, NewsCacheSize, Symbol };

struct SaveRefusal
{
    QString Message;
    SetupField Focus = SetupField::None;
    int SymbolIndex = -1; // the refused symbol box
};

// What a save reaches outside the settings set.
struct SaveServices
{
    // Whether the source's symbol page knows a symbol.
    std::function<bool(const NewsSource& source, const QByteArray& symbol)> CheckSymbol;
    // Empty the ticker, resized first when a cache size is given, and ask for a news cycle now.
    std::function<void(std::optional<qint16> cache)> RestartNews;
    std::function<void(bool on)> SetRunAtStartup;
    std::function<void(Settings&)> SaveSettings;
};

// Checks the entries, applies them to a copy of the settings and stores that; only once the store
// holds it do the settings take it, the news restart and the start entry follow. A refusal, or a
// store that fails (its error is thrown on), changes nothing. With no symbol entered, the
// entries' mode turns to all news, as the dialog must then show.
std::optional<SaveRefusal> SaveSetup(Settings& settings, SetupEntries& entries,
                                     const SaveServices& services);
