#include "platform/DockFactory.h"

#include "platform/DockChoice.h"
#include "platform/LayerShellDock.h"
#include "platform/ShellLogging.h"
#include "platform/X11Dock.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

class NoDock : public DesktopDock
{
  public:
    void PrepareMap(QWidget&) override {}
    void Mapped(QWidget&) override {}
    void Unmapping(QWidget&) override {}
    QRect FreeArea(const QWidget&, const QRect& monitor) override { return monitor; }
    void Place(QWidget& window, const QRect& rect) override { SetDeviceGeometry(window, rect); }
    void SetStrut(QWidget&, Edge, const QRect&) override {}
    void ClearStrut(QWidget&) override {}
    void WatchPanels(std::function<void()>) override {}
    void WatchCloseRequests(QWidget&, std::function<void()>) override {}
    void PreparePopup(QWidget&, QWidget&, const QPoint&) override {}
    bool ReservesBands() const override { return false; }
};

bool IsWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

xcb_connection_t* QtX11Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void DockFactory::ChoosePlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    SessionOffers offers;
    if (IsWaylandSession()) {
        if (wl_display* display = wl_display_connect(nullptr)) {
            offers.wayland = true;
            offers.layerShell = LayerShellDock::Connect(display) != nullptr;
            wl_display_disconnect(display);
        }
    }
    offers.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Asking XWayland starts it on compositors that start it on demand: only when it matters.
    if (offers.wayland && !offers.layerShell && offers.x11) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection))
            offers.x11Struts = X11Dock::HonoursStruts(connection);
        else
            offers.x11 = false;
        xcb_disconnect(connection);
    }
    const DockChoice choice = ChooseDock(offers);
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
}

std::unique_ptr<DesktopDock> DockFactory::Create()
{
    SessionOffers offers;
    offers.platform = QGuiApplication::platformName().toUtf8();
    offers.wayland = IsWaylandSession();
    std::unique_ptr<X11Dock> x11;
    std::unique_ptr<LayerShellDock> layer;
    if (xcb_connection_t* connection = QtX11Connection()) {
        x11 = std::make_unique<X11Dock>(
            connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
        offers.x11 = true;
        offers.x11Struts = offers.wayland && X11Dock::HonoursStruts(connection);
    } else if (offers.platform.startsWith("wayland")) {
        auto* display = static_cast<wl_display*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
        layer = LayerShellDock::Connect(display);
        offers.wayland = true;
        offers.layerShell = layer != nullptr;
    }
    const DockChoice choice = ChooseDock(offers);
    qCInfo(lcShell) << "docking through" << DockKindName(choice.kind) << "on" << offers.platform;
    switch (choice.kind) {
    case DockKind::X11Struts:
        return x11;
    case DockKind::LayerShell:
        return layer;
    case DockKind::Plain:
        break;
    }
    if (x11 || offers.platform.startsWith("wayland"))
        qCWarning(lcShell) << "This desktop offers no docking: the strip is an ordinary window "
                              "and reserves no band";
    return std::make_unique<NoDock>();
}
