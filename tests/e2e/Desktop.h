#pragma once

// What a user sees on the test desktop, read with the X tools a person would use: window lists,
// properties, geometry, screenshots, pointer clicks.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace Desktop {

// Runs a tool and returns its standard output ("" on failure or time-out).
QString Run(const QString& program, const QStringList& args, int timeoutMs = 10000);

// Top-level client windows (as the window manager lists them) that belong to a process.
QList<quint32> WindowsOfPid(qint64 pid);

// A window's property as xprop prints its value, or empty when it is not set.
QString Property(quint32 window, const QString& name);
QList<qint64> CardinalList(quint32 window, const QString& name);

// The window's outer geometry in root coordinates.
std::optional<QRect> Geometry(quint32 window);
bool IsViewable(quint32 window);

QImage Screenshot();
void Click(int x, int y, int button = 1);

// Polls until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace Desktop
