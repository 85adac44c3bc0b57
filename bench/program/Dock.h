#pragma once
// The window the baselines show, managed as the program's strip is: a dock at the bottom of the
// area other panels leave, its band reserved by a strut, both set before the window is mapped.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline xcb_atom_t DockAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

inline void MakeDock(xcb_connection_t* connection, xcb_window_t window, int x, int y, int width)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t dock = DockAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        DockAtom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    const auto bottom = uint32_t(screen->height_in_pixels - y);
    const uint32_t strut[12] = {0, 0, 0, bottom, 0,           0,
                                0, 0, 0, 0,      uint32_t(x), uint32_t(x + width - 1)};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        DockAtom(connection, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        DockAtom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
}
