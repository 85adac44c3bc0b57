#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// How the strip marks the headlines of one source: a short label before each (shown while the
// preferences ask for labels; empty: the source's id) and a colour of its own (#rrggbb, or empty
// for none).
struct SourceMark
{
    QString Label;
    QByteArray Color;

    bool operator==(const SourceMark&) const = default;
};

constexpr int kMaxSourceLabel = 12;

// The marks by source id. Stored as "ID:label:#rrggbb" entries separated by commas, the label in
// UTF-8 percent-encoded ("FR:Fed:#3366ff,A0:Bonds%20NZ:"); an entry that does not read is left out.
using SourceMarks = QMap<QByteArray, SourceMark>;
SourceMarks ParseSourceMarks(const QByteArray& text);
QByteArray FormatSourceMarks(const SourceMarks& marks);
// What keeps a stored text from reading whole, or an empty text.
QString SourceMarksProblem(const QByteArray& text);
