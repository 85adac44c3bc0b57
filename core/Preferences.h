#pragma once

#include "core/StoredValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The program's own comforts beside the settings the system has always kept. Each has a stored
// value of its own, written only while it differs from its default here (the table of names is
// in Preferences.cpp), so a store that never saw them stays as it was.
struct TickerPreferences
{
    bool PauseOnHover = true;
    double TickerSpeed = 1; // pixels per tick of the stored interval, 0.5 to 4
    // Empty: the strip's stored font and colours. Fonts as QFont::toString, colours #rrggbb.
    QByteArray TickerFont;
    QByteArray TextColor;
    QByteArray NewColor;
    QByteArray BackgroundColor;
    QByteArray WatchColor; // empty: the strip's own watch colour
    bool FollowDesktopColors = false;
    QByteArray WatchWords;    // UTF-8, separated by commas
    bool WatchSymbols = true; // the monitored symbols are watch words too
    QByteArray HideWords;
    bool NotifyWatched = false;
    bool ShowSourceLabels = false; // each headline begins with its source's label
    QByteArray SourceMarks;        // the labels and colours of sources (core/SourceMarks.h)

    bool operator==(const TickerPreferences&) const = default;
};

// The range of TickerSpeed that the strip can keep (the ticker's pace clamps to the same).
constexpr double kSlowestSpeed = 0.5;
constexpr double kFastestSpeed = 4;

// The names of the preferences' stored values, in the order of the table.
QList<QByteArray> PreferenceValueNames();
// The text stored for the preference of that name.
QByteArray PreferenceText(const TickerPreferences& preferences, const QByteArray& name);
// Reads a stored text into the preference of that name; a text that does not read as its type
// leaves it as it was.
void SetPreferenceText(TickerPreferences& preferences, const QByteArray& name,
                       const QByteArray& text);
// How the stored text of the preference of that name reads (text for a name none of theirs).
StoredKind PreferenceKind(const QByteArray& name);
