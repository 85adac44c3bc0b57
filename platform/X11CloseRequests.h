#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

// Close requests for one window that reach the root window: _NET_CLOSE_WINDOW, which taskbars,
// pagers and wmctrl send to the window manager. Window managers manage no close of a dock window
// (openbox drops the request), so the strip reads the request itself. The root's substructure
// events come over a connection of its own: Qt's connection would take every other client's
// map and configure notices as its own.
class X11CloseRequests
{
  public:
    // `window` gives the window's current id (0 while it has none); `requested` runs from the
    // event loop for each request.
    X11CloseRequests(std::function<uint32_t()> window, std::function<void()> requested);
    ~X11CloseRequests();
    X11CloseRequests(const X11CloseRequests&) = delete;
    X11CloseRequests& operator=(const X11CloseRequests&) = delete;

  private:
    void Read();

    std::function<uint32_t()> window_;
    std::function<void()> requested_;
    xcb_connection_t* connection_ = nullptr;
    uint32_t closeWindow_ = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
};
