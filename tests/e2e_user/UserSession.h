#pragma once

// One user's session: a temporary profile, the demo server and the real program, with what the
// user can see of it: the strip's pixels, its windows and message boxes, and the messages that
// the program also writes to its standard error.

#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"
#include "server/ServerProcess.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// The colour of a headline the ticker has not shown before.
constexpr QRgb kNewItemColour = 0xFFC0C000;

class UserSession
{
  public:
    UserSession();

    ZarvaneProfile Profile;
    ServerProcess Server;
    std::unique_ptr<ZarvaneProcess> Program;

    // Settings of a first start that talks to the demo server, plus the given values.
    bool Seed(QList<QPair<QString, QString>> values = {});
    // Sets a field of the packed Flags value: position 1-based, as the program packs them
    // (2: MonitorMinutes, 4: NewsCacheSize, two digits each; 29: MonitorAll, "1" or "0").
    bool SetFlagsField(int position, const QByteArray& text);
    // Starts the program; debug lines of the ticker and news subsystems, and what the update step
    // tells, go to its output.
    bool Start();

    QByteArray UpdateSite() const;
    // Demo pages the server handed out, one target a line, oldest first.
    QByteArray DemoLog();
    int CountDemoRequests(const QByteArray& prefix);
    bool Control(const QByteArray& query);

    // Pixels of the new-item colour inside the docked strip (0 without a strip).
    int NewItemPixels() const;
    // Output lines of the program that hold text, counted.
    int CountOutput(const QByteArray& text);

    // The first top-level window of the process with this exact title, the strip left out.
    quint32 WaitForWindowTitled(qint64 pid, const QString& title,
                                std::chrono::milliseconds timeout) const;
    // Presses Return in the window.
    void Accept(quint32 window) const;
    // Types text into the focused window.
    void Type(const QString& text) const;
    // Asks the running program through its test hooks ("press NAME", "enter NAME=TEXT", controls
    // by their accessible names); its answer, or empty when it gave none.
    QByteArray Ask(const QByteArray& request) const;
    // A right click on the strip, then the keys in its popup menu; true once the menu is gone.
    bool RunMenuCommand(const QStringList& keys) const;
};
