#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The values the program keeps in its settings key. Numbered ones are a family: the name followed
// by 1, 2, ... (Site1, OwnFeed3).
enum class Stored {
    Version,
    UseProxy,
    ProxyAddress,
    ProxyPort,
    Flags,
    UpdateSite,
    NewVersionURL,
    ContactEmail,
    Monitor,
    Site,
    OwnFeedCount,
    OwnFeed,
    FetchStates,
    SelectedSources,
    History,
};

// How a stored text reads; the settings tool refuses a text that does not read as its kind.
enum class StoredKind {
    Text,
    TrueFalse,    // "True" or "False"
    Number,       // a decimal number in the range of the ticker's speed (the only number)
    Port,         // empty, or a port number up to 65535
    PackedFlags,  // exactly 50 characters, each switch and number of them in its range
    Count,        // one or two digits
    SourceRecord, // a news source record: nine fields, each ended by @@, at most ten symbols
    SourceIds,    // source ids of one or two characters, separated by commas
    SourceMarks,  // ID:label:#rrggbb entries separated by commas (core/SourceMarks.h)
};

// One row of the table: every stored value, the preferences' included.
struct StoredValue
{
    QByteArray Name;
    StoredKind Kind = StoredKind::Text;
    // Kept scrambled with the scramble key; the settings tool shows and takes it in plain text
    // and marks it as scrambled in its list.
    bool Scrambled = false;
    // The highest number the program reads of a numbered family; 0 for a single value.
    int HighestNumber = 0;
    // An empty text is read as the value's default (the preferences): it is never refused.
    bool EmptyIsDefault = false;
};

// The stored name of a value; a numbered one takes its number.
QByteArray StoredName(Stored value, int number = 0);
// Every row, the settings' own first, then the preferences in the order of their table.
QList<StoredValue> StoredValues();
// The row a stored name belongs to (letter case aside; a numbered family for any digits after
// its name), or nothing.
const StoredValue* FindStoredValue(const QByteArray& name);
// Whether the program reads a value of that name: a row, and for a numbered family a number
// from 1 to its highest, written without leading zeros.
bool ReadByProgram(const QByteArray& name);
bool IsScrambledValue(const QByteArray& name);
// What is wrong with a text stored under that name, or an empty text when nothing is (names the
// table does not hold included).
QString StoredValueProblem(const QByteArray& name, const QByteArray& text);
