#include "platform/X11CloseRequests.h"

#include <cstdlib>
#include <cstring>

X11CloseRequests::X11CloseRequests(std::function<uint32_t()> window,
                                   std::function<void()> requested)
    : window_(std::move(window)), requested_(std::move(requested))
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return;
    closeWindow_ = atom->atom;
    std::free(atom);
    // A message sent to the root for the window manager goes to every client that selected
    // substructure notices there, so the window manager's own selection is not disturbed.
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
    // Events that came with the replies above are already queued and wake no notifier.
    Read();
}

X11CloseRequests::~X11CloseRequests()
{
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11CloseRequests::Read()
{
    bool asked = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const uint32_t own = window_();
            asked = asked || (message->type == closeWindow_ && own != 0 && message->window == own);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false);
    // Called after the loop: ending the program may destroy this object.
    if (asked)
        requested_();
}
