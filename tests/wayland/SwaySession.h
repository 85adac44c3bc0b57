#pragma once

// A headless sway of the test's own: its own runtime folder and configuration, one 1280x720
// output, no XWayland and no bar. sway refuses to run as root, so under root it runs as nobody;
// clients of the test connect through the absolute socket paths below.

#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

class SwaySession
{
  public:
    static constexpr int OutputWidth = 1280;
    static constexpr int OutputHeight = 720;

    SwaySession();
    ~SwaySession();

    // Empty when sway runs and answers; otherwise what went wrong, with its log.
    const QString& Problem() const { return problem_; }

    // The environment of a client: WAYLAND_DISPLAY, a runtime folder of the client's own and
    // no X display.
    QProcessEnvironment ClientEnvironment(const QString& runtimeDir) const;
    QString WaylandDisplay() const { return display_; }

    // The usable area of the output's workspace, as sway lays out tiled windows in it.
    QRect UsableArea() const;
    // The same on the workspace shown on one output.
    QRect UsableArea(const QString& output) const;
    // The tiled windows and their rectangles, by title.
    QList<QPair<QString, QRect>> TiledWindows() const;
    // Runs a sway command; false when sway refused it.
    bool Command(const QString& command) const;
    // A screenshot of part of the output; null when grim failed.
    QImage Shot(const QRect& area) const;

    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  private:
    QJsonArray Ask(const char* type) const;
    QString Log() const;

    QTemporaryDir dir_;
    QProcess sway_;
    QString display_;
    QString ipc_;
    QString problem_;
};
