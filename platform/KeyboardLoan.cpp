#include "platform/KeyboardLoan.h"

#include "platform/X11RootProperties.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

class LocalLoan : public KeyboardLoan
{
  public:
    void Borrow(QWidget& window) override { window.activateWindow(); }
    void GiveBack(QWidget&) override {}
};

// The active window is the root's _NET_ACTIVE_WINDOW; asking for another one is a client
// message to the root, sent as a pager would, which window managers carry out without their
// focus-stealing rules. A window manager may itself activate the strip, or nothing, at the press,
// before the click reaches us: the window active before that is remembered from the root's
// changes.
class X11Loan : public KeyboardLoan
{
  public:
    X11Loan(xcb_connection_t* connection, uint32_t root)
        : connection_(connection), root_(root), active_(Atom("_NET_ACTIVE_WINDOW"))
    {
        if (active_ == XCB_ATOM_NONE)
            return;
        watch_ = std::make_unique<X11RootProperties>(connection_, root_, QList<uint32_t>{active_},
                                                     [this] { Seen(Active()); });
        Seen(Active());
    }

    void Borrow(QWidget& window) override
    {
        const uint32_t own = uint32_t(window.winId());
        const uint32_t active = Active();
        Seen(active);
        // At the press the window manager may have given the focus to the strip or to nobody.
        const uint32_t before = active == own || active == 0 ? before_ : active;
        if (before != 0 && before != own)
            previous_ = before;
        window.activateWindow();
    }

    void GiveBack(QWidget& window) override
    {
        if (previous_ == 0 || active_ == XCB_ATOM_NONE)
            return;
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = previous_;
        event.type = active_;
        event.data.data32[0] = 2; // source: a pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = uint32_t(window.winId());
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        previous_ = 0;
    }

  private:
    // Keeps the window that was active before the current one.
    void Seen(uint32_t active)
    {
        if (active == current_)
            return;
        if (current_ != 0)
            before_ = current_;
        current_ = active;
    }

    uint32_t Atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    uint32_t Active() const
    {
        if (active_ == XCB_ATOM_NONE)
            return 0;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, active_, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        uint32_t window = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    xcb_connection_t* connection_;
    uint32_t root_;
    uint32_t active_;
    uint32_t previous_ = 0;
    uint32_t current_ = 0;
    uint32_t before_ = 0;
    std::unique_ptr<X11RootProperties> watch_;
};

} // namespace

std::unique_ptr<KeyboardLoan> KeyboardLoan::Create()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* connection = x11->connection())
                return std::make_unique<X11Loan>(
                    connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
        }
    }
    return std::make_unique<LocalLoan>();
}
