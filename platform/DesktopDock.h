#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

// The desktop's reserved bands for a strip docked at a screen edge. On X11 (and on XWayland where
// its window manager honours them) the strip is an EWMH dock window whose struts make the window
// manager keep other windows out of its band; on a Wayland compositor with the wlr layer shell
// it is a layer surface with an exclusive zone; anywhere else the strip is an ordinary window
// without a band. All rectangles and thicknesses are in device pixels. DockFactory picks one.
class DesktopDock
{
  public:
    enum class Edge { Top, Bottom };

    virtual ~DesktopDock() = default;

    // Marks the window as a dock on every desktop. Runs after winId() and before every map:
    // window managers read the type only when they map a window, and may drop its desktop when
    // it is withdrawn.
    virtual void PrepareMap(QWidget& window) = 0;
    // Asks the window manager, once the window is mapped, to keep it on every desktop; where
    // docking is a role of the shown surface, gives it that role.
    virtual void Mapped(QWidget& window) = 0;
    // Right before the window is hidden: withdraws such a role, and the band with it.
    virtual void Unmapping(QWidget& window) = 0;

    // The part of `monitor` that the desktop's panels and toolbars leave free; our own band is
    // never counted, so docking again does not push the strip by its own height.
    virtual QRect FreeArea(const QWidget& window, const QRect& monitor) = 0;

    // Moves the window to `rect` (device pixels) and tells the window manager so even when
    // the toolkit believes it is there already.
    virtual void Place(QWidget& window, const QRect& rect) = 0;

    // Reserves the band that `band` covers at `edge`, from the root window's edge up to it, over
    // the band's own width.
    virtual void SetStrut(QWidget& window, Edge edge, const QRect& band) = 0;
    virtual void ClearStrut(QWidget& window) = 0;

    // Calls `changed` from the event loop whenever a panel may have started, moved or gone.
    virtual void WatchPanels(std::function<void()> changed) = 0;

    // Calls `requested` from the event loop when the desktop asks the window manager to close
    // the window and the window manager may keep that from a dock.
    virtual void WatchCloseRequests(QWidget& window, std::function<void()> requested) = 0;

    // Before `popup` opens over the shown window at `at` (global, logical pixels): where the
    // window's surface has a role of the dock's own, the popup becomes its child there.
    virtual void PreparePopup(QWidget& window, QWidget& popup, const QPoint& at) = 0;
    // A window of the program that belongs to no shown window (a splash, a menu without an
    // owner) opens as a tiled window of its own: a tiling compositor's layer-shell desktop.
    virtual bool TilesLooseWindows() const { return false; }
    // Each monitor has edges of its own that a band can reserve (a layer surface belongs to its
    // output), rather than only the edges of the whole desktop (a strut).
    virtual bool EdgesPerMonitor() const { return false; }
    // Whether a band is reserved at all; without, the strip is only placed.
    virtual bool ReservesBands() const { return true; }

  protected:
    // Sets the window's geometry from device pixels.
    static void SetDeviceGeometry(QWidget& window, const QRect& rect);
};
