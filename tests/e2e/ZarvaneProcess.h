#pragma once

// The real zarvane binary run for one profile, and the windows it shows on the test desktop.

#include "ZarvaneProfile.h"

#include <QPoint>
#include <QProcess>

#include <chrono>

// Positions of the popup menu's entries while the ticker is shown, for ChooseFromMenuAt
// (separators take no keyboard step).
enum VisibleMenu {
    StartStop,
    Direction,
    Dock,
    ShowHide,
    History,
    Contact,
    Setup,
    Help,
    About,
    Exit
};

// The width of the built-in picture that each item of the strip shows before its text.
constexpr int kPictureWidth = 32;

class ZarvaneProcess
{
  public:
    explicit ZarvaneProcess(const ZarvaneProfile& profile);
    // Ends a program the test left running: first as the session would (SIGTERM), then by force.
    ~ZarvaneProcess();

    bool Start(const QStringList& arguments = {});
    qint64 Pid() const { return pid_; }
    bool IsRunning() const;
    // Waits for the process to end by itself.
    bool WaitForExit(std::chrono::milliseconds timeout);
    int ExitCode() const { return process_.exitCode(); }
    bool ExitedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
    // Everything it printed so far, standard error included.
    QByteArray Output();

    // The ticker strip: the program's top-level window of dock type; 0 until it appears.
    quint32 TickerWindow() const;
    quint32 WaitForTickerWindow(std::chrono::milliseconds timeout) const;
    // The tray icon's window once the tray host has embedded it; 0 before.
    quint32 TrayIconWindow() const;
    // A popup menu of the program that is on screen; 0 when none is.
    quint32 OpenMenu() const;
    // Opens the menu with a right click at the point, parks the pointer where no entry is under
    // it, walks down to the entry and takes it; what went wrong, or empty.
    QString ChooseFromMenuAt(const QPoint& at, int entry);

  private:
    const ZarvaneProfile& profile_;
    QProcess process_;
    qint64 pid_ = 0;
    QByteArray output_;
};
