#include "platform/DesktopDock.h"

#include "platform/X11Dock.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

class NoDock : public DesktopDock
{
public:
    bool Reserves() const override { return false; }
    void PrepareWindow(QWidget&) override {}
    QRect FreeArea(const QWidget&, const QRect& screen) const override { return screen; }
    void SetStrut(QWidget&, Edge, const QRect&) override {}
    void ClearStrut(QWidget&) override {}
};

} // namespace

std::unique_ptr<DesktopDock> DesktopDock::Create()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            if (connection) {
                const xcb_setup_t* setup = xcb_get_setup(connection);
                return std::make_unique<X11Dock>(connection,
                                                 xcb_setup_roots_iterator(setup).data->root);
            }
        }
    }
    return std::make_unique<NoDock>();
}

