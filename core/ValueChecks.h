#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct Settings;

// The checks of stored texts that the program reads in a fixed form, made the way the program
// reads them: the settings tool refuses what fails, and the program reads it as the default.

// Reads the packed flags (exactly 50 characters) into the settings, as UnpackFlags does; a field
// that is no switch ("0" or "1") or no number in its range is read as its first-run default,
// and says why in problems.
void ReadFlags(Settings& settings, const QByteArray& flags, QStringList* problems);
// What ReadFlags cannot read in a stored Flags text, field by field; empty when it reads whole.
QStringList FlagsProblems(const QByteArray& flags);
// Empty, or a port number up to 65535.
QString ProxyPortProblem(const QByteArray& port);
// What ParseNewsSource cannot read whole in a stored record (nine fields, each ended by @@,
// then at most ten symbols, each ended by ||, and a last @@); empty when it can.
QString NewsSourceRecordProblem(const QByteArray& text);
