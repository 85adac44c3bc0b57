#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Reads the desktop's state the way a window manager or a panel sees it, over its own
// connection to the X server.
class XDesktop
{
  public:
    XDesktop() : connection_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XDesktop() { xcb_disconnect(connection_); }

    uint32_t Root() const { return root_; }

    uint32_t Atom(const char* name) const
    {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const uint32_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    // The 32-bit values of a property, empty when it is not set.
    std::vector<uint32_t> Property(uint32_t window, const char* name) const
    {
        std::vector<uint32_t> values;
        auto* reply = xcb_get_property_reply(connection_,
                                             xcb_get_property(connection_, 0, window, Atom(name),
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                             nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    std::string Class(uint32_t window) const
    {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr);
        std::string text;
        if (reply)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    // The window's rectangle on the root window.
    QRect Geometry(uint32_t window) const
    {
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!geometry)
            return QRect();
        auto* where = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        const QRect rect(where ? where->dst_x : 0, where ? where->dst_y : 0, geometry->width,
                         geometry->height);
        std::free(where);
        std::free(geometry);
        return rect;
    }

    bool Mapped(uint32_t window) const
    {
        auto* attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return mapped;
    }

    // The tray host of the test desktop: a client other than ours whose class names trayer.
    uint32_t Trayer() const
    {
        for (uint32_t client : Property(root_, "_NET_CLIENT_LIST"))
            if (Class(client).find("trayer") != std::string::npos)
                return client;
        return 0;
    }

    // The work area the window manager computed (x, y, width, height of desktop 0).
    QRect WorkArea() const
    {
        const std::vector<uint32_t> area = Property(root_, "_NET_WORKAREA");
        if (area.size() < 4)
            return QRect();
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }

    // A second panel at the bottom, as another program would put there.
    uint32_t AddBottomPanel(int height, int rootWidth, int rootHeight)
    {
        const uint32_t panel = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, panel, root_, 0,
                          int16_t(rootHeight - height), uint16_t(rootWidth), uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const uint32_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, Atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height),       0, 0, 0, 0,
                                    0, 0, 0, uint32_t(rootWidth - 1)};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel,
                            Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_map_window(connection_, panel);
        xcb_flush(connection_);
        return panel;
    }
    // What a window manager sends when the user closes a window.
    bool RequestClose(uint32_t window)
    {
        return Send(window, window, XCB_EVENT_MASK_NO_EVENT, "WM_PROTOCOLS",
                    {Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME});
    }
    // What a taskbar or wmctrl -c sends: a request to the window manager to close the window.
    bool RequestCloseFromWindowManager(uint32_t window)
    {
        return Send(root_, window,
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2 /* a pager or taskbar */});
    }
    void Destroy(uint32_t window)
    {
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
    }

  private:
    // Waits for the server's answer: the server drops what a client sent just before it went
    // away, so a message sent by a connection that closes next may never arrive.
    bool Send(uint32_t destination, uint32_t window, uint32_t mask, const char* type,
              std::vector<uint32_t> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_send_event_checked(connection_, 0, destination, mask,
                                                reinterpret_cast<const char*>(&event)));
        std::free(error);
        return error == nullptr;
    }

    xcb_connection_t* connection_;
    uint32_t root_ = 0;
};

// The two ways a close request reaches a window from outside the program: from the window
// manager to the window itself (WM_DELETE_WINDOW), and asked of the window manager as a taskbar
// or wmctrl -c does (_NET_CLOSE_WINDOW to the root). `send` is false when the server refused it.
struct CloseWay
{
    const char* name;
    bool (XDesktop::*send)(uint32_t window);
};
inline constexpr CloseWay kCloseWays[] = {
    {"WM_DELETE_WINDOW", &XDesktop::RequestClose},
    {"_NET_CLOSE_WINDOW", &XDesktop::RequestCloseFromWindowManager}};
