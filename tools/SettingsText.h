#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text form of the settings: one "NAME=VALUE" a line, "#" lines and blank lines ignored.
// Values are byte strings; a backslash writes "\\", "\n", "\r", "\t" and "\xHH" for every
// other byte below 32 or from 127 up, so any stored value survives an export and import.
using NamedValue = QPair<QByteArray, QByteArray>;

QByteArray EscapeValue(const QByteArray& value);
// Empty when text holds a backslash that starts none of the forms above.
std::optional<QByteArray> UnescapeValue(const QByteArray& text);

QByteArray FormatSettingsText(const QList<NamedValue>& values);
// Empty, with error naming the line, when a line is not of the form.
std::optional<QList<NamedValue>> ParseSettingsText(const QByteArray& text, QString* error);

// Why a value cannot be stored under this name, or an empty text when it can: the program
// reads these values in a fixed form.
QString SettingValueProblem(const QByteArray& name, const QByteArray& value);
