/*
 * Has the X server report property changes on the root window and picks the watched ones out of
 * the native events passing through Qt. The filter is in place from construction to destruction,
 * and the callback runs inside it, once per matching notice. Events are passed on, not consumed.
 */
#include "platform/X11RootProperties.h"

#include <QCoreApplication>

#include <cstdlib>

X11RootProperties::X11RootProperties(xcb_connection_t* connection, uint32_t root,
                                     QList<uint32_t> watched, std::function<void()> changed)
    : root_(root), watched_(std::move(watched)), changed_(std::move(changed))
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root_), nullptr);
    // A new mask replaces this connection's old one, so the bits already selected are kept.
    const uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    if (xcb_generic_error_t* error = xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root_, XCB_CW_EVENT_MASK, &mask))) {
        refused_ = error->error_code;
        std::free(error);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RootProperties::~X11RootProperties()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11RootProperties::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client; it is masked off to compare the type.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window == root_ && watched_.contains(notify->atom))
        changed_();
    return false;
}
