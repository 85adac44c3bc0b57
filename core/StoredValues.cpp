/*
 * Keeps one table of the stored values, the settings' rows joined with the preferences', and
 * answers questions about a value's name from it. Whether a name is read, whether it is scrambled
 * and whether its text is acceptable all start by finding the name's row; the text check then goes
 * by the row's kind. Going the other way, from a Stored value to its name, uses kRows alone, since
 * the preferences have no Stored value.
 */
#include "core/StoredValues.h"

#include "core/NewsSource.h"
#include "core/OwnFeeds.h"
#include "core/Preferences.h"
#include "core/SourceMarks.h"
#include "core/ValueChecks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

struct Row
{
    Stored Value;
    StoredValue Text;
};

// The settings' own values, in the order a save writes them.
const Row kRows[] = {
    {Stored::Version, {"Version"}},
    {Stored::UseProxy, {"UseProxy", StoredKind::TrueFalse}},
    {Stored::ProxyAddress, {"ProxyAddress"}},
    {Stored::ProxyPort, {"ProxyPort", StoredKind::Port}},
    {Stored::Site, {"Site", StoredKind::SourceRecord, true, 99}},
    {Stored::OwnFeedCount, {"OwnFeedCount", StoredKind::Count}},
    {Stored::OwnFeed, {"OwnFeed", StoredKind::SourceRecord, false, MaxOwnFeeds}},
    {Stored::Flags, {"Flags", StoredKind::PackedFlags, true}},
    {Stored::UpdateSite, {"UpdateSite", StoredKind::Text, true}},
    {Stored::NewVersionURL, {"NewVersionURL", StoredKind::Text, true}},
    {Stored::ContactEmail, {"ContactEmail", StoredKind::Text, true}},
    {Stored::Monitor, {"Monitor"}},
    // The sources read together; missing or empty when the selected source is read alone.
    {Stored::SelectedSources, {"SelectedSources", StoredKind::SourceIds}},
    // What each source's publisher said; written by the news cycles, not by a save.
    {Stored::FetchStates, {"FetchStates"}},
    // The headlines of the last runs, for the history window; written by the program too.
    {Stored::History, {"History"}},
};

// Built once, at the first call, and constant from then on, which is why FindStoredValue can hand
// out pointers into it.
const QList<StoredValue>& Table()
{
    static const QList<StoredValue> table = [] {
        QList<StoredValue> rows;
        for (const Row& row : kRows)
            rows.append(row.Text);
        for (const QByteArray& name : PreferenceValueNames())
            rows.append({name, PreferenceKind(name), false, 0, true});
        return rows;
    }();
    return table;
}

bool AllDigits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part of name after a family's name, when name starts with it.
bool InFamily(const StoredValue& row, const QByteArray& name, QByteArray* number)
{
    // "Site12" leaves "12" in number. "OwnFeedCount" starts with "OwnFeed" too, but "Count" is not
    // digits, so it stays a value of its own. Since number is written before that test, it means
    // something only when the result is true.
    if (row.HighestNumber == 0 || name.size() <= row.Name.size() ||
        name.left(row.Name.size()).compare(row.Name, Qt::CaseInsensitive) != 0)
        return false;
    *number = name.mid(row.Name.size());
    return AllDigits(*number);
}

// Each kind is checked the way the program reads it (core/ValueChecks.h).
QString KindProblem(const StoredValue& row, const QByteArray& text)
{
    const QString name = QString::fromLatin1(row.Name);
    switch (row.Kind) {
    case StoredKind::Text:
        return {};
    case StoredKind::TrueFalse:
        return text == "True" || text == "False"
                   ? QString()
                   : QCoreApplication::translate("ValueChecks", "%1 is True or False").arg(name);
    case StoredKind::Number: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // NaN fails both comparisons, so it is refused like a number out of range.
        return ok && number >= kSlowestSpeed && number <= kFastestSpeed
                   ? QString()
                   : QCoreApplication::translate("ValueChecks", "%1 is a number from %2 to %3")
                         .arg(name)
                         .arg(kSlowestSpeed)
                         .arg(kFastestSpeed);
    }
    case StoredKind::Port:
        return ProxyPortProblem(text);
    case StoredKind::PackedFlags:
        // The first problem found, or an empty text when the list is empty.
        return FlagsProblems(text).value(0);
    case StoredKind::Count:
        // Signs, spaces and an empty text are refused; "07" passes. Reading the feeds clamps the
        // count to MaxOwnFeeds afterwards.
        return AllDigits(text) && text.size() <= 2
                   ? QString()
                   : QCoreApplication::translate("ValueChecks", "%1 is a number from 0 to 99")
                         .arg(name);
    case StoredKind::SourceRecord:
        return NewsSourceRecordProblem(text);
    case StoredKind::SourceMarks:
        return SourceMarksProblem(text);
    case StoredKind::SourceIds:
        for (const QByteArray& id : ParseSourceIds(text)) {
            const bool plain = id.size() <= 2 && std::all_of(id.begin(), id.end(), [](char c) {
                                   return c > ' ' && c <= '~';
                               });
            if (!plain)
                return QCoreApplication::translate(
                           "ValueChecks", "%1 holds source ids separated by commas, not \"%2\"")
                    .arg(name, QString::fromLatin1(id));
        }
        return {};
    }
    return {};
}

} // namespace

// Without a number a family gives its bare name, "Site", which equals its row's Name; with 3 it
// gives "Site3".
QByteArray StoredName(Stored value, int number)
{
    for (const Row& row : kRows) {
        if (row.Value == value)
            return number > 0 ? row.Text.Name + QByteArray::number(number) : row.Text.Name;
    }
    return {};
}

QList<StoredValue> StoredValues()
{
    return Table();
}

// A bare family name such as "Site" matches no row, while "Site100" finds the Site row although
// its number is above the highest. A caller that needs the number to be in range asks
// ReadByProgram as well.
const StoredValue* FindStoredValue(const QByteArray& name)
{
    for (const StoredValue& row : Table()) {
        QByteArray number;
        const bool single =
            row.HighestNumber == 0 && row.Name.compare(name, Qt::CaseInsensitive) == 0;
        if (single || InFamily(row, name, &number))
            return &row;
    }
    return nullptr;
}

bool ReadByProgram(const QByteArray& name)
{
    const StoredValue* row = FindStoredValue(name);
    if (!row)
        return false;
    QByteArray number;
    if (row->HighestNumber == 0)
        return true;
    // The row was found by this same match, so the result is known to be true and only number is
    // wanted.
    InFamily(*row, name, &number);
    // A leading zero also rules out 0 itself. The length limit must come before toInt, which
    // returns 0 for a number too large for an int, and 0 would pass as within the highest. So
    // "Site99" is read, "Site100" and "Site07" are not.
    return !number.startsWith('0') && number.size() <= 9 && number.toInt() <= row->HighestNumber;
}

bool IsScrambledValue(const QByteArray& name)
{
    const StoredValue* row = FindStoredValue(name);
    return row && row->Scrambled;
}

QString StoredValueProblem(const QByteArray& name, const QByteArray& text)
{
    const StoredValue* row = FindStoredValue(name);
    // Without this, an empty text for the speed would be refused as not a number. Rows not marked
    // so have their empty texts checked: an empty UseProxy is a problem here.
    if (!row || (row->EmptyIsDefault && text.isEmpty()))
        return {};
    return KindProblem(*row, text);
}
