// Start-up to the first frame: runs a command and waits until the X server shows a window of the
// given height at least 1000 pixels wide (the strip, or the frame the window manager puts round
// it: mapped at that size, or given it once mapped), then until the screen shows something else
// there than before the command started: the first pixels drawn. Prints the command's pid and the
// milliseconds from the start to the map and to those pixels; leaves the command running. Usage:
// strip_watch HEIGHT COMMAND [ARGUMENTS...]
#include <xcb/xcb.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Area
{
    int16_t x, y;
    uint16_t width, height;
};

std::vector<uint8_t> Pixels(xcb_connection_t* connection, xcb_window_t root, const Area& area)
{
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, area.x,
                                          area.y, area.width, area.height, ~0u),
                            nullptr);
    std::vector<uint8_t> pixels;
    if (image) {
        const uint8_t* data = xcb_get_image_data(image);
        pixels.assign(data, data + xcb_get_image_data_length(image));
    }
    std::free(image);
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: strip_watch HEIGHT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const int height = std::atoi(argv[1]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "strip_watch: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // What the screen shows before the command: the selection is in place by the reply.
    const Area screenArea{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    const std::vector<uint8_t> before = Pixels(connection, root, screenArea);
    const size_t line = before.size() / screen->height_in_pixels;

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    const pid_t child = fork();
    if (child == 0) {
        // The command's output goes where the watcher's errors go: whoever reads the watcher's
        // line must not wait for the command to end.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        setsid();
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    signal(SIGCHLD, SIG_IGN);
    // A window may be mapped at another size first and take the strip's afterwards.
    Area strip{};
    long long mapped = -1;
    std::vector<xcb_window_t> shown;
    const auto isStrip = [height](uint16_t w, uint16_t h) { return h == height && w >= 1000; };
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto type = event->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
            if (geometry && isStrip(geometry->width, geometry->height)) {
                mapped = elapsed();
                strip = {geometry->x, geometry->y, geometry->width, geometry->height};
            }
            shown.push_back(window);
            std::free(geometry);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (std::find(shown.begin(), shown.end(), configure->window) != shown.end() &&
                isStrip(configure->width, configure->height)) {
                mapped = elapsed();
                strip = {configure->x, configure->y, configure->width, configure->height};
            }
        }
        std::free(event);
        if (mapped >= 0)
            break;
    }
    if (mapped < 0) {
        kill(child, SIGTERM);
        return 1;
    }
    // The first frame: any pixel of the strip's area that differs from what was there.
    for (;;) {
        const std::vector<uint8_t> now = Pixels(connection, root, strip);
        const size_t row =
            size_t(strip.width) * (now.size() / (size_t(strip.width) * strip.height));
        for (int y = 0; y < strip.height && !now.empty(); ++y) {
            const uint8_t* was = before.data() + size_t(strip.y + y) * line +
                                 size_t(strip.x) * (line / screen->width_in_pixels);
            if (std::memcmp(now.data() + size_t(y) * row, was, row) != 0) {
                std::printf("%d %lld %lld\n", int(child), mapped, elapsed());
                return 0;
            }
        }
        if (xcb_connection_has_error(connection) || elapsed() > 60000) {
            kill(child, SIGTERM);
            return 1;
        }
        usleep(1000);
    }
}
