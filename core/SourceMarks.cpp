/*
 * Reads the stored text of source marks into a map by source id, writes such a map back, and tells
 * the first entry that does not read. Parsing and checking share one entry reader, so the entry
 * the check names is one the parse skips; both pass over blank entries silently.
 */
#include "core/SourceMarks.h"

#include <QCoreApplication>
#include <QList>

#include <optional>

namespace {

bool IsColor(const QByteArray& text)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

struct Entry
{
    QByteArray Id;
    SourceMark Mark;
};

std::optional<Entry> ReadEntry(const QByteArray& text)
{
    // Split while still encoded: a colon or comma inside a label is stored as %3A or %2C and so
    // cannot end a field or an entry.
    const QList<QByteArray> fields = text.split(':');
    if (fields.size() != 3 || fields[0].isEmpty() || fields[0].size() > 2)
        return std::nullopt;
    const QString label = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1]));
    // The length is taken after decoding: "%C3%A9" counts as one character.
    if (label.size() > kMaxSourceLabel || (!fields[2].isEmpty() && !IsColor(fields[2])))
        return std::nullopt;
    return Entry{fields[0], {label, fields[2].toLower()}};
}

} // namespace

SourceMarks ParseSourceMarks(const QByteArray& text)
{
    SourceMarks marks;
    // Of two entries with the same id, the later replaces the earlier.
    for (const QByteArray& part : text.split(',')) {
        if (const std::optional<Entry> entry = ReadEntry(part.trimmed()))
            marks.insert(entry->Id, entry->Mark);
    }
    return marks;
}

QByteArray FormatSourceMarks(const SourceMarks& marks)
{
    QList<QByteArray> entries;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        // A mark with neither label nor colour is dropped, so a map of such marks formats as an
        // empty text.
        if (it->Label.isEmpty() && it->Color.isEmpty())
            continue;
        entries.append(it.key() + ':' + it->Label.toUtf8().toPercentEncoding(" ") + ':' +
                       it->Color);
    }
    return entries.join(',');
}

QString SourceMarksProblem(const QByteArray& text)
{
    for (const QByteArray& part : text.split(',')) {
        if (!part.trimmed().isEmpty() && !ReadEntry(part.trimmed()))
            return QCoreApplication::translate(
                       "ValueChecks",
                       "SourceMarks holds entries ID:label:#rrggbb, a label of up to %1 "
                       "characters, not \"%2\"")
                .arg(kMaxSourceLabel)
                .arg(QString::fromUtf8(part));
    }
    return {};
}
