#pragma once

// What a user sees on the test desktop, read with the X tools a person would use: window lists,
// properties, geometry, screenshots, pointer clicks.

#include "common/XDesktop.h"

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

// Every window whose _NET_WM_PID names the process, managed or not (menus, tray icons).
QList<quint32> AllWindowsOfPid(qint64 pid);
// The window's parent, 0 when unknown; and whether the window manager leaves it alone.
quint32 Parent(quint32 window);
bool IsOverrideRedirect(quint32 window);
bool HasWindowType(quint32 window, const QString& type);
// The process's managed windows with this title, other than the strip (which carries the
// program's name too): its message boxes.
QList<quint32> WindowsTitled(qint64 pid, const QString& title);
// The window manager's client list.
QList<quint32> Clients();
// The first managed client window whose WM_CLASS contains the text, 0 when none.
quint32 ClientOfClass(const QString& windowClass);
// The window's top-level ancestor below the root: the window manager's frame around a client.
quint32 Frame(quint32 window);
// True when window is inside ancestor (or is it).
bool IsInside(quint32 window, quint32 ancestor);
// The strut of a window as {left, right, top, bottom}; empty when it has none.
QList<qint64> Strut(quint32 window);
// The usable area of the first desktop as the window manager publishes it.
std::optional<QRect> WorkArea();

QImage Screenshot();
// Pixels of exactly this colour inside the rectangle of the image.
int CountPixels(const QImage& image, const QRect& area, QRgb colour);
void MoveMouse(int x, int y);
void Click(int x, int y, int button = 1);
// Presses keys as xdotool names them ("Down", "Return", "alt+t").
void Key(const QString& keys);
// Sends the window a close request one of the ways in kCloseWays; false when the X server
// refused it.
bool Close(quint32 window, const CloseWay& way);

// Polls until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace Desktop
