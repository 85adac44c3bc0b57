// The floor under any strip on X11: a bare xcb client that scrolls a strip one pixel every 16 ms
// by copying its window onto itself and filling the uncovered column from a server-side pixmap,
// timed by a timerfd. Its window is a dock like the program's. Usage: floor_strip X Y WIDTH HEIGHT
#include "Dock.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: floor_strip X Y WIDTH HEIGHT\n");
        return 2;
    }
    const auto x = int16_t(std::atoi(argv[1]));
    const auto y = int16_t(std::atoi(argv[2]));
    const auto width = uint16_t(std::atoi(argv[3]));
    const auto height = uint16_t(std::atoi(argv[4]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "floor_strip: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    MakeDock(connection, window, x, y, width);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    // The strip's content: a pixmap of coloured boxes standing for pictures and texts.
    constexpr uint16_t Pattern = 400;
    const xcb_pixmap_t pattern = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pattern, window, Pattern, height);
    for (uint16_t left = 0; left < Pattern; left += 40) {
        const uint32_t colour = 0x00C000u + left * 0x101u;
        xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t box{int16_t(left), 0, 30, height};
        xcb_poly_fill_rectangle(connection, pattern, gc, 1, &box);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec period{{0, 16'000'000}, {0, 16'000'000}};
    timerfd_settime(timer, 0, &period, nullptr);
    pollfd fds[] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {timer, POLLIN, 0}};
    unsigned column = 0;
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_EXPOSE)
                for (int16_t left = 0; left < width; left += Pattern)
                    xcb_copy_area(connection, pattern, window, gc, 0, 0, left, 0, Pattern, height);
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 0;
        if (fds[1].revents & POLLIN) {
            uint64_t expiries = 0;
            if (read(timer, &expiries, sizeof expiries) < 0)
                continue;
            xcb_copy_area(connection, window, window, gc, 1, 0, 0, 0, width - 1, height);
            xcb_copy_area(connection, pattern, window, gc, int16_t(column++ % Pattern), 0,
                          int16_t(width - 1), 0, 1, height);
            xcb_flush(connection);
        }
    }
}
