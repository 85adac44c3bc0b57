#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// XDG autostart entries ($XDG_CONFIG_HOME/autostart/<name>.desktop) that stand in for values of
// the log-on start key. The value is a command in the form "path" arguments; the entry keeps it
// as written and runs it through an Exec line quoted so that no character of the path can change
// the command.
QString AutostartPath(const QByteArray& name);
// False when the name cannot be a file name or the entry cannot be written.
bool WriteAutostartEntry(const QByteArray& name, const QByteArray& command);
std::optional<QByteArray> ReadAutostartEntry(const QByteArray& name);
bool RemoveAutostartEntry(const QByteArray& name);

// The Exec value (before the file's own escaping) that runs the given command.
QByteArray DesktopExecLine(const QByteArray& command);
