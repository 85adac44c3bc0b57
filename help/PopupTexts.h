#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The popup file of the help book: each text starts with a line ".topic <number>" and runs to
// the next such line. Lines before the first topic, and topics whose number is not a whole
// number, are skipped; blank lines around a text are dropped.
QMap<int, QString> ParsePopupTexts(const QByteArray& file);
