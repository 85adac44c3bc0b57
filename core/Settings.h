#pragma once

#include "core/NewsSource.h"
#include "core/Preferences.h"
#include "core/StoredValues.h"
#include "platform/ProgramName.h"

#include <QByteArray>
#include <QStringList>

// The program's settings set: one instance, owned by the program and handed by reference to
// every part that reads or changes it. Texts are byte strings.
struct Settings : NewsSourceTable
{
    bool UseProxy = false;
    QByteArray ProxyAddress;
    QByteArray ProxyPort;
    bool RunAtStartup = true;
    qint16 MonitorMinutes = 1;
    qint16 NewsCacheSize = 10;
    bool TickerVisible = true;
    bool MakeVisible = true;
    QByteArray DistributionCode = QByteArray("100").leftJustified(10, ' ');
    QByteArray InstallationNumberK;
    QByteArray InstallationNumberS;
    bool MonitorAll = true;
    QByteArray UpdateSite;
    QByteArray NewVersionURL;
    QByteArray ContactEmail;
    QByteArray FlagsText; // the packed form between a packing and the next save
    // The name of the monitor the strip docks on (as the display server names it); empty for the
    // primary one.
    QByteArray Monitor;
    TickerPreferences Preferences;
    // What the last load found in the store that the program cannot read; each such value (or
    // field of Flags) was read as its default.
    QStringList StoreProblems;
};

class cRegistry;

// Reads the whole set; a store that holds no news source gets the built-in source table.
void LoadSettings(Settings& settings);
// Writes the whole set in one store transaction: a failure leaves the previous save whole.
void SaveSettings(Settings& settings);
// The ids of the sources the store holds, own feeds included (the built-in table when it holds
// none), read without touching anything else.
QList<QByteArray> StoredSourceIds();
void SetDefaultSettings(Settings& settings);
void PackFlags(Settings& settings);
void UnpackFlags(Settings& settings);
void SetRunAtStartup(bool on);

// The user's own feeds alone, for the settings dialog and the settings tool: they are kept in
// values of their own ("OwnFeedCount", "OwnFeed1" ...), plain, which no update touches. The save
// is one store transaction. What names an own feed the save removes (the sources read together,
// the labels and colours, the fetch states) goes with it, in the store and in settings: a feed
// added later takes the same id.
void LoadOwnFeeds(NewsSourceTable& table);
void SaveOwnFeeds(Settings& settings);
// The same in the store for own feeds whose values were written one by one (the settings tool):
// before holds the own feeds read before the write.
void ForgetRemovedOwnFeeds(const NewsSourceTable& before);
// Whether a value name is one of the own feeds' values.
bool IsOwnFeedValue(const QByteArray& name);

// The key of the scrambled values (core/StoredValues.h says which), for tools that read the
// store. It is never to be logged.
QByteArray ScrambleKey();
// A registry object on the settings key, with an empty KeyValue and the string type.
cRegistry OpenSettingsKey();
