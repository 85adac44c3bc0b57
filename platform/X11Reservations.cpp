#include "platform/X11Reservations.h"

#include <algorithm>

namespace {

// Field order of _NET_WM_STRUT_PARTIAL.
enum StrutField {
    Left,
    Right,
    Top,
    Bottom,
    LeftStartY,
    LeftEndY,
    RightStartY,
    RightEndY,
    TopStartX,
    TopEndX,
    BottomStartX,
    BottomEndX
};

constexpr int EdgeReservation::*Edges[] = {&EdgeReservation::Left, &EdgeReservation::Right,
                                           &EdgeReservation::Top, &EdgeReservation::Bottom};

bool Overlaps(int start, int end, int low, int high)
{
    return start <= high && end >= low;
}

} // namespace

StrutPartial BandStrut(bool top, const QRect& band, QSize root)
{
    StrutPartial partial{};
    const auto at = [](int value) { return uint32_t(std::max(value, 0)); };
    if (top) {
        partial[Top] = at(band.bottom() + 1);
        partial[TopStartX] = at(band.left());
        partial[TopEndX] = at(band.right());
    } else {
        partial[Bottom] = at(root.height() - band.top());
        partial[BottomStartX] = at(band.left());
        partial[BottomEndX] = at(band.right());
    }
    return partial;
}

StrutPartial EdgeDockStrut(const QRect& window, const QRect& monitor, QSize root)
{
    if (window.isEmpty() ||
        !Overlaps(window.left(), window.right(), monitor.left(), monitor.right()))
        return {};
    if (window.bottom() == monitor.bottom() && window.top() > monitor.top())
        return BandStrut(false, window, root);
    if (window.top() == monitor.top() && window.bottom() < monitor.bottom())
        return BandStrut(true, window, root);
    return {};
}

StrutPartial FromPlainStrut(const std::array<uint32_t, 4>& s, QSize root)
{
    const auto lastY = uint32_t(std::max(root.height() - 1, 0));
    const auto lastX = uint32_t(std::max(root.width() - 1, 0));
    return {s[0], s[1], s[2], s[3], 0, lastY, 0, lastY, 0, lastX, 0, lastX};
}

EdgeReservation ReservationOf(const StrutPartial& s, const QRect& monitor)
{
    auto at = [&s](StrutField f) { return int(std::min<uint32_t>(s[f], 1u << 30)); };
    auto inX = [&](StrutField start, StrutField end) {
        return monitor.isNull() || Overlaps(at(start), at(end), monitor.left(), monitor.right());
    };
    auto inY = [&](StrutField start, StrutField end) {
        return monitor.isNull() || Overlaps(at(start), at(end), monitor.top(), monitor.bottom());
    };
    EdgeReservation r;
    r.Left = inY(LeftStartY, LeftEndY) ? at(Left) : 0;
    r.Right = inY(RightStartY, RightEndY) ? at(Right) : 0;
    r.Top = inX(TopStartX, TopEndX) ? at(Top) : 0;
    r.Bottom = inX(BottomStartX, BottomEndX) ? at(Bottom) : 0;
    return r;
}

EdgeReservation Largest(const EdgeReservation& a, const EdgeReservation& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Right, b.Right), std::max(a.Top, b.Top),
            std::max(a.Bottom, b.Bottom)};
}

EdgeReservation ReservationOf(const QRect& workArea, QSize root)
{
    if (workArea.isEmpty())
        return {};
    return {std::max(workArea.left(), 0), std::max(root.width() - 1 - workArea.right(), 0),
            std::max(workArea.top(), 0), std::max(root.height() - 1 - workArea.bottom(), 0)};
}

QRect FreePart(const QRect& monitor, QSize root, const EdgeReservation& reserved)
{
    const QRect open(
        QPoint(reserved.Left, reserved.Top),
        QPoint(root.width() - 1 - reserved.Right, root.height() - 1 - reserved.Bottom));
    // Panels that leave nothing of the monitor would leave the strip nowhere: it keeps the
    // monitor.
    const QRect free = open.isValid() ? monitor.intersected(open) : QRect();
    return free.isEmpty() ? monitor : free;
}

void ToolbarReservations::Read(const EdgeReservation& workArea, const EdgeReservation& own,
                               const EdgeReservation& struts)
{
    for (int e = 0; e < 4; ++e) {
        const auto field = Edges[e];
        const int seen = workArea.*field;
        int& toolbar = toolbars_.*field;
        if (seen > std::max(own.*field, struts.*field) && !WasOurs(e, seen))
            toolbar = seen;
        else if (toolbar > 0 && struts.*field == toolbar)
            toolbar = 0; // a new panel's strut, shown in the work area before the panel was listed
        else
            toolbar = std::min(toolbar, seen); // the work area always holds every toolbar
    }
}

void ToolbarReservations::Wrote(const EdgeReservation& own)
{
    for (int e = 0; e < 4; ++e) {
        const int value = own.*Edges[e];
        QList<int>& written = written_[e];
        if (value == 0 || written.contains(value))
            continue;
        written.append(value);
        if (written.size() > Remembered)
            written.removeFirst();
    }
}

bool ToolbarReservations::WasOurs(int edge, int value) const
{
    return written_[edge].contains(value);
}
