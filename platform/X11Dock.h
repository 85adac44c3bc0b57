#pragma once

#include "platform/DesktopDock.h"
#include "platform/X11CloseRequests.h"
#include "platform/X11Reservations.h"
#include "platform/X11RootProperties.h"

#include <QList>
#include <QSize>
#include <QTimer>

#include <cstdint>

#include <xcb/xcb.h>

// DesktopDock through xcb and the EWMH properties _NET_WM_WINDOW_TYPE_DOCK, _NET_WM_DESKTOP,
// _NET_WM_STATE_STICKY, _NET_WM_STRUT, _NET_WM_STRUT_PARTIAL and the root's _NET_WORKAREA.
class X11Dock : public DesktopDock
{
  public:
    // `connection` is Qt's own; `root` the root window of the screen the strip lives on.
    X11Dock(xcb_connection_t* connection, uint32_t root);
    ~X11Dock() override;

    void PrepareMap(QWidget& window) override;
    void Mapped(QWidget& window) override;
    void Unmapping(QWidget&) override {}
    QRect FreeArea(const QWidget& window, const QRect& monitor) override;
    void Place(QWidget& window, const QRect& rect) override;
    void SetStrut(QWidget& window, Edge edge, const QRect& band) override;
    void ClearStrut(QWidget& window) override;
    void WatchPanels(std::function<void()> changed) override;
    void WatchCloseRequests(QWidget& window, std::function<void()> requested) override;
    // Qt makes X11 popups override-redirect windows of their own.
    void PreparePopup(QWidget&, QWidget&, const QPoint&) override {}

    // The window manager of `connection`'s first screen says in _NET_SUPPORTED that it keeps
    // windows out of partial struts. Needs no application object.
    static bool HonoursStruts(xcb_connection_t* connection);

  private:
    // Throws ProgramError when the X server refused the request.
    void Check(xcb_void_cookie_t cookie, const char* what) const;
    void Check(int refused, const char* what) const;
    uint32_t Atom(const char* name) const;
    QSize RootSize() const;
    QList<uint32_t> Cardinals(uint32_t window, uint32_t property, uint32_t type,
                              uint32_t count) const;
    QRect WorkArea() const;
    bool IsDock(uint32_t window) const;
    // Where a mapped window is, in root coordinates; empty when it is not viewable.
    QRect Geometry(uint32_t window) const;
    void WriteStruts(uint32_t window, const StrutPartial& partial);
    void SendToRoot(uint32_t window, uint32_t type, const uint32_t (&data)[5]);

    xcb_connection_t* connection_;
    uint32_t root_;
    // What our strut holds now; all zero while it holds nothing.
    StrutPartial written_{};
    ToolbarReservations toolbars_;
    std::function<void()> panelsChanged_;
    // Gathers a burst of property changes into one call.
    QTimer settle_;
    // Root properties that change when a panel starts, moves or goes, or the desktop changes.
    std::unique_ptr<X11RootProperties> rootProperties_;
    std::unique_ptr<X11CloseRequests> closeRequests_;
};
