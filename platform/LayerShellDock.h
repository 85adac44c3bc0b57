#pragma once

#include "platform/DesktopDock.h"

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_wm_base;

// DesktopDock through the wlr layer shell, on the toolkit's own Wayland connection. The strip
// carries the bypass hint, so the toolkit gives its wl_surface no shell role; this class gives
// it the layer role each time it is shown and withdraws it before it is hidden. Painting and
// input stay the toolkit's. Its own requests and events go through a queue of its own, so that
// its round trips never dispatch the toolkit's events.
class LayerShellDock : public DesktopDock
{
  public:
    // Null when the compositor offers no layer shell.
    static std::unique_ptr<LayerShellDock> Connect(wl_display* display);
    ~LayerShellDock() override;

    void PrepareMap(QWidget& window) override;
    void Mapped(QWidget& window) override;
    void Unmapping(QWidget& window) override;
    // The compositor lays out the zones of every layer surface itself.
    QRect FreeArea(const QWidget&, const QRect& monitor) override { return monitor; }
    void Place(QWidget& window, const QRect& rect) override;
    void SetStrut(QWidget& window, Edge edge, const QRect& band) override;
    void ClearStrut(QWidget& window) override;
    void WatchPanels(std::function<void()>) override {}
    // The compositor's close of a layer surface reaches the window itself.
    void WatchCloseRequests(QWidget&, std::function<void()>) override {}
    void PreparePopup(QWidget& window, QWidget& popup, const QPoint& at) override;
    bool TilesLooseWindows() const override { return true; }
    bool EdgesPerMonitor() const override { return true; }

  private:
    LayerShellDock(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1* shell,
                   xdg_wm_base* popups);

    // Gives the shown window's surface the layer role for the current state, or updates it;
    // returns once the compositor has configured it.
    void Apply(QWidget& window);
    void Withdraw();

    static void Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial,
                          uint32_t width, uint32_t height);
    static void Closed(void* data, zwlr_layer_surface_v1* surface);
    static void Ping(void* data, xdg_wm_base* shell, uint32_t serial);

    wl_display* display_;
    wl_event_queue* queue_;
    zwlr_layer_shell_v1* shell_;
    // Null when the compositor has no xdg shell: popups then stay the toolkit's.
    xdg_wm_base* popups_;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wl_surface* surface_ = nullptr;
    bool closed_ = false;
    uint32_t configuredWidth_ = 0;

    // A docked strip reserves `thickness_` at `edge_`; a floating one sits `floatTop_` below
    // the top of its output and reserves nothing. Logical pixels.
    bool docked_ = true;
    Edge edge_ = Edge::Bottom;
    int thickness_ = 0;
    int floatTop_ = 0;
};
