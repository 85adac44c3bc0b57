#include "platform/LayerShellDock.h"

#include "platform/LayerPopup.h"
#include "platform/ProgramError.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cstring>

namespace {

// Version 4 brought keyboard focus on demand, which F1 and the menu keys need.
constexpr uint32_t WantedVersion = 4;
const char* const Namespace = "zarvane";

struct Global
{
    uint32_t name = 0;
    uint32_t version = 0;
};

struct Found
{
    Global layerShell;
    Global xdgShell;
};

void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    auto* found = static_cast<Found*>(data);
    if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
        found->layerShell = {name, version};
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        found->xdgShell = {name, version};
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

QPlatformNativeInterface* Native()
{
    return QGuiApplication::platformNativeInterface();
}

} // namespace

std::unique_ptr<LayerShellDock> LayerShellDock::Connect(wl_display* display)
{
    if (!display)
        return nullptr;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    Found found;
    wl_registry_add_listener(registry, &RegistryListener, &found);
    zwlr_layer_shell_v1* shell = nullptr;
    xdg_wm_base* popups = nullptr;
    if (wl_display_roundtrip_queue(display, queue) >= 0 && found.layerShell.name != 0) {
        shell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, found.layerShell.name, &zwlr_layer_shell_v1_interface,
                             std::min(found.layerShell.version, WantedVersion)));
        if (found.xdgShell.name != 0)
            popups = static_cast<xdg_wm_base*>(
                wl_registry_bind(registry, found.xdgShell.name, &xdg_wm_base_interface, 1));
    }
    wl_registry_destroy(registry);
    if (!shell) {
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    return std::unique_ptr<LayerShellDock>(new LayerShellDock(display, queue, shell, popups));
}

LayerShellDock::LayerShellDock(wl_display* display, wl_event_queue* queue,
                               zwlr_layer_shell_v1* shell, xdg_wm_base* popups)
    : display_(display), queue_(queue), shell_(shell), popups_(popups)
{
    if (popups_) {
        static const xdg_wm_base_listener Listener = {Ping};
        xdg_wm_base_add_listener(popups_, &Listener, this);
    }
}

LayerShellDock::~LayerShellDock()
{
    Withdraw();
    if (zwlr_layer_shell_v1_get_version(shell_) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(shell_);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
    if (popups_)
        xdg_wm_base_destroy(popups_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
}

void LayerShellDock::PrepareMap(QWidget& window)
{
    // Read by the toolkit each time it shows a window: windows with the hint get no shell
    // surface, every other window (splash, dialogs, menus) stays an ordinary one.
    qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    if (!window.windowFlags().testFlag(Qt::BypassWindowManagerHint))
        window.setWindowFlag(Qt::BypassWindowManagerHint);
}

void LayerShellDock::Place(QWidget& window, const QRect& rect)
{
    // The compositor places the surface; the toolkit keeps this rectangle as the window's own,
    // which is what it maps the pointer's position through.
    SetDeviceGeometry(window, rect);
}

void LayerShellDock::SetStrut(QWidget& window, Edge edge, const QRect& band)
{
    docked_ = true;
    edge_ = edge;
    thickness_ = qRound(band.height() / window.devicePixelRatioF());
    if (window.isVisible())
        Apply(window);
}

void LayerShellDock::ClearStrut(QWidget& window)
{
    docked_ = false;
    const QScreen* screen = window.screen();
    floatTop_ = std::max(0, window.y() - (screen ? screen->geometry().top() : 0));
    if (window.isVisible() && layer_)
        Apply(window);
}

void LayerShellDock::Mapped(QWidget& window)
{
    Apply(window);
}

void LayerShellDock::Unmapping(QWidget&)
{
    // The zone goes with the surface; showing again makes a new one.
    Withdraw();
    wl_display_flush(display_);
}

void LayerShellDock::PreparePopup(QWidget& window, QWidget& popup, const QPoint& at)
{
    wl_display_dispatch_queue_pending(display_, queue_);
    if (!layer_ || closed_ || !popups_)
        return;
    // A menu opened from the keyboard has the pointer elsewhere: it opens at the strip's edge.
    const QPoint local = at - window.geometry().topLeft();
    const QPoint anchor(std::clamp(local.x(), 0, std::max(0, window.width() - 1)),
                        std::clamp(local.y(), 0, std::max(0, window.height() - 1)));
    new LayerPopup(display_, queue_, popups_, layer_, popup, anchor);
}

void LayerShellDock::Apply(QWidget& window)
{
    // Events that the toolkit's reader queued for us since the last call: a new size, or the
    // compositor withdrawing the surface when its output went away.
    wl_display_dispatch_queue_pending(display_, queue_);
    QWindow* handle = window.windowHandle();
    auto* surface =
        handle ? static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", handle))
               : nullptr;
    if (!surface)
        return;
    if (layer_ && (closed_ || surface != surface_))
        Withdraw();
    if (!layer_) {
        // A surface may take the role only while it has no buffer: it may still hold the one
        // it showed under a withdrawn layer surface.
        wl_surface_attach(surface, nullptr, 0, 0);
        wl_surface_commit(surface);
        auto* output = window.screen() ? static_cast<wl_output*>(Native()->nativeResourceForScreen(
                                             "output", window.screen()))
                                       : nullptr;
        layer_ = zwlr_layer_shell_v1_get_layer_surface(shell_, surface, output,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_TOP, Namespace);
        static const zwlr_layer_surface_v1_listener Listener = {Configure, Closed};
        zwlr_layer_surface_v1_add_listener(layer_, &Listener, this);
        surface_ = surface;
        closed_ = false;
        configuredWidth_ = 0;
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer_, zwlr_layer_surface_v1_get_version(layer_) >=
                            ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION
                        ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    }
    const uint32_t across = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
    const int height = docked_ ? thickness_ : window.height();
    if (docked_) {
        zwlr_layer_surface_v1_set_anchor(
            layer_, across | (edge_ == Edge::Top ? ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                 : ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM));
        zwlr_layer_surface_v1_set_margin(layer_, 0, 0, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, thickness_);
    } else {
        zwlr_layer_surface_v1_set_anchor(layer_, across | ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
        zwlr_layer_surface_v1_set_margin(layer_, floatTop_, 0, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, 0);
    }
    zwlr_layer_surface_v1_set_size(layer_, 0, uint32_t(std::max(1, height)));
    wl_surface_commit(surface);
    if (wl_display_roundtrip_queue(display_, queue_) < 0)
        throw ProgramError(
            51, QStringLiteral("LayerShellDock"),
            QCoreApplication::translate("ProgramError",
                                        "The connection to the Wayland compositor is broken"));
    // The output's width, which the toolkit's idea of the screen may not match.
    if (configuredWidth_ != 0 && int(configuredWidth_) != window.width())
        window.resize(int(configuredWidth_), window.height());
    window.update();
}

void LayerShellDock::Withdraw()
{
    if (!layer_)
        return;
    zwlr_layer_surface_v1_destroy(layer_);
    layer_ = nullptr;
    surface_ = nullptr;
}

void LayerShellDock::Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial,
                               uint32_t width, uint32_t)
{
    // Acknowledged at once: the toolkit's next commit carries it, at the size it already has.
    static_cast<LayerShellDock*>(data)->configuredWidth_ = width;
    zwlr_layer_surface_v1_ack_configure(surface, serial);
}

void LayerShellDock::Closed(void* data, zwlr_layer_surface_v1*)
{
    static_cast<LayerShellDock*>(data)->closed_ = true;
}

void LayerShellDock::Ping(void*, xdg_wm_base* shell, uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}
