#include "platform/X11Dock.h"

#include "platform/ProgramError.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Desktop number that EWMH reserves for "on every desktop".
constexpr uint32_t AllDesktops = 0xFFFFFFFFu;
// _NET_WM_STATE actions and the source of a request: a pager or similar, as a dock is.
constexpr uint32_t StateAdd = 1;
constexpr uint32_t SourcePager = 2;

enum StrutField { Top = 2, Bottom = 3 };

EdgeReservation OwnReservation(const StrutPartial& partial)
{
    return {0, 0, int(partial[Top]), int(partial[Bottom])};
}

} // namespace

X11Dock::X11Dock(xcb_connection_t* connection, uint32_t root) : connection_(connection), root_(root)
{
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    QObject::connect(&settle_, &QTimer::timeout, [this] {
        if (panelsChanged_)
            panelsChanged_();
    });
}

X11Dock::~X11Dock() = default;

void X11Dock::Check(xcb_void_cookie_t cookie, const char* what) const
{
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    const int code = error ? error->error_code : 0;
    std::free(error);
    Check(code, what);
}

void X11Dock::Check(int refused, const char* what) const
{
    if (refused)
        throw ProgramError(
            refused, QStringLiteral("X11Dock"),
            QCoreApplication::translate("ProgramError", "The X server refused %1 (X error %2)")
                .arg(QLatin1String(what))
                .arg(refused));
    if (xcb_connection_has_error(connection_))
        throw ProgramError(51, QStringLiteral("X11Dock"),
                           QCoreApplication::translate("ProgramError",
                                                       "The connection to the X server is broken"));
}

uint32_t X11Dock::Atom(const char* name) const
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

bool X11Dock::HonoursStruts(xcb_connection_t* connection)
{
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t partial = atom("_NET_WM_STRUT_PARTIAL");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool honours = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        honours = partial != XCB_ATOM_NONE && std::find(atoms, atoms + n, partial) != atoms + n;
    }
    std::free(reply);
    return honours;
}

QSize X11Dock::RootSize() const
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr);
    if (!geometry)
        return QSize();
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    return size;
}

QList<uint32_t> X11Dock::Cardinals(uint32_t window, uint32_t property, uint32_t type,
                                   uint32_t count) const
{
    QList<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, count), nullptr);
    if (!reply)
        return values;
    if (reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

void X11Dock::PrepareMap(QWidget& window)
{
    const auto id = uint32_t(window.winId());
    const uint32_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    Check(xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, id,
                                      Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock),
          "setting a window property");
    Check(xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, id,
                                      Atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                                      &AllDesktops),
          "setting a window property");
    // Qt merges its own states into what the window holds when it maps it.
    const uint32_t stateAtom = Atom("_NET_WM_STATE");
    const uint32_t sticky = Atom("_NET_WM_STATE_STICKY");
    if (!Cardinals(id, stateAtom, XCB_ATOM_ATOM, 64).contains(sticky))
        Check(xcb_change_property_checked(connection_, XCB_PROP_MODE_APPEND, id, stateAtom,
                                          XCB_ATOM_ATOM, 32, 1, &sticky),
              "setting a window property");
}

void X11Dock::Mapped(QWidget& window)
{
    const auto id = uint32_t(window.winId());
    SendToRoot(id, Atom("_NET_WM_DESKTOP"), {AllDesktops, SourcePager, 0, 0, 0});
    SendToRoot(id, Atom("_NET_WM_STATE"),
               {StateAdd, Atom("_NET_WM_STATE_STICKY"), 0, SourcePager, 0});
}

void X11Dock::SendToRoot(uint32_t window, uint32_t type, const uint32_t (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(std::begin(data), std::end(data), message.data.data32);
    Check(xcb_send_event_checked(connection_, 0, root_,
                                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                     XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                 reinterpret_cast<const char*>(&message)),
          "sending a request to the window manager");
}

bool X11Dock::IsDock(uint32_t window) const
{
    return Cardinals(window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 16)
        .contains(Atom("_NET_WM_WINDOW_TYPE_DOCK"));
}

QRect X11Dock::Geometry(uint32_t window) const
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    QRect rect;
    if (viewable && geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

QRect X11Dock::WorkArea() const
{
    const QList<uint32_t> current =
        Cardinals(root_, Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const qsizetype desktop = current.isEmpty() ? 0 : qsizetype(current.first());
    const QList<uint32_t> area =
        Cardinals(root_, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, uint32_t(4 * (desktop + 1)));
    if (area.size() < 4 * (desktop + 1))
        return QRect();
    const qsizetype at = 4 * desktop;
    return QRect(int(area[at]), int(area[at + 1]), int(area[at + 2]), int(area[at + 3]));
}

QRect X11Dock::FreeArea(const QWidget& window, const QRect& monitor)
{
    const QSize root = RootSize();
    if (root.isEmpty())
        return monitor;

    const uint32_t own = window.internalWinId() ? uint32_t(window.internalWinId()) : 0;
    const uint32_t partialAtom = Atom("_NET_WM_STRUT_PARTIAL");
    const uint32_t strutAtom = Atom("_NET_WM_STRUT");
    EdgeReservation onMonitor;
    EdgeReservation anywhere;
    for (uint32_t client : Cardinals(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)) {
        if (client == own)
            continue;
        StrutPartial strut{};
        const QList<uint32_t> partial = Cardinals(client, partialAtom, XCB_ATOM_CARDINAL, 12);
        if (partial.size() == 12) {
            std::copy(partial.begin(), partial.end(), strut.begin());
        } else {
            const QList<uint32_t> plain = Cardinals(client, strutAtom, XCB_ATOM_CARDINAL, 4);
            if (plain.size() < 4) {
                // Only in its own place: the work area knows nothing of it.
                if (IsDock(client))
                    onMonitor = Largest(
                        onMonitor,
                        ReservationOf(EdgeDockStrut(Geometry(client), monitor, root), monitor));
                continue;
            }
            strut = FromPlainStrut({plain[0], plain[1], plain[2], plain[3]}, root);
        }
        onMonitor = Largest(onMonitor, ReservationOf(strut, monitor));
        anywhere = Largest(anywhere, ReservationOf(strut, QRect()));
    }
    // The window manager counts the strut of a mapped window only.
    const EdgeReservation ours = window.isVisible() ? OwnReservation(written_) : EdgeReservation();
    const QRect workArea = WorkArea();
    if (!workArea.isEmpty())
        toolbars_.Read(ReservationOf(workArea, root), ours, anywhere);
    return FreePart(monitor, root, Largest(onMonitor, toolbars_.Reserved()));
}

void X11Dock::Place(QWidget& window, const QRect& rect)
{
    const qreal ratio = window.devicePixelRatioF();
    window.setGeometry(QRect(qRound(rect.x() / ratio), qRound(rect.y() / ratio),
                             qRound(rect.width() / ratio), qRound(rect.height() / ratio)));
    // Qt skips a move to where it last heard the window was; the window manager's word on
    // that may be stale while it lays out the desktop, so the request always goes out.
    const uint32_t values[] = {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()),
                               uint32_t(rect.height())};
    Check(xcb_configure_window_checked(connection_, uint32_t(window.winId()),
                                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                           XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                       values),
          "moving the window");
}

void X11Dock::SetStrut(QWidget& window, Edge edge, const QRect& band)
{
    const StrutPartial partial = BandStrut(edge == Edge::Top, band, RootSize());
    // The same strut again would only make the window manager lay out the desktop again.
    if (partial == written_)
        return;
    WriteStruts(uint32_t(window.winId()), partial);
}

void X11Dock::ClearStrut(QWidget& window)
{
    if (!window.internalWinId() || written_ == StrutPartial{})
        return;
    const auto id = uint32_t(window.internalWinId());
    for (const char* strut : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"})
        Check(xcb_delete_property_checked(connection_, id, Atom(strut)),
              "removing a window property");
    written_ = StrutPartial{};
}

void X11Dock::WriteStruts(uint32_t window, const StrutPartial& partial)
{
    Check(xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window,
                                      Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                                      partial.data()),
          "setting a window property");
    Check(xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window,
                                      Atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                                      partial.data()),
          "setting a window property");
    written_ = partial;
    toolbars_.Wrote(OwnReservation(partial));
}

void X11Dock::WatchPanels(std::function<void()> changed)
{
    panelsChanged_ = std::move(changed);
    if (rootProperties_)
        return;
    rootProperties_ = std::make_unique<X11RootProperties>(
        connection_, root_,
        QList<uint32_t>{Atom("_NET_WORKAREA"), Atom("_NET_CLIENT_LIST"),
                        Atom("_NET_CURRENT_DESKTOP")},
        [this] { settle_.start(); });
    Check(rootProperties_->Refused(), "watching the desktop");
}

void X11Dock::WatchCloseRequests(QWidget& window, std::function<void()> requested)
{
    closeRequests_ = std::make_unique<X11CloseRequests>(
        [&window] { return uint32_t(window.internalWinId()); }, std::move(requested));
}
