#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

// How far in from each edge of the root window other windows must stay, in device pixels.
struct EdgeReservation
{
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;

    bool operator==(const EdgeReservation&) const = default;
};

// The twelve fields of _NET_WM_STRUT_PARTIAL, in their order.
using StrutPartial = std::array<uint32_t, 12>;

// The strut that reserves `band` at the root's top (or bottom) edge, over the band's width only.
StrutPartial BandStrut(bool top, const QRect& band, QSize root);

// A dock window that sets no strut (xfce's launcher panel, which hides when a window covers it)
// is a panel all the same where it sits at the top or bottom edge of the monitor: the strut it
// would set there; nothing when it sits elsewhere.
StrutPartial EdgeDockStrut(const QRect& window, const QRect& monitor, QSize root);

// A plain _NET_WM_STRUT reserves its edges over their whole length.
StrutPartial FromPlainStrut(const std::array<uint32_t, 4>& strut, QSize root);

// What a strut reserves at each root edge where its range overlaps `monitor`; a null monitor
// takes every range.
EdgeReservation ReservationOf(const StrutPartial& strut, const QRect& monitor);
EdgeReservation Largest(const EdgeReservation& a, const EdgeReservation& b);
// What the work area leaves reserved at each root edge.
EdgeReservation ReservationOf(const QRect& workArea, QSize root);

// The part of `monitor` that the reservations leave free.
QRect FreePart(const QRect& monitor, QSize root, const EdgeReservation& reserved);

// The reservations of the window manager's own toolbars, which are no clients and carry no strut
// (fluxbox, icewm): they show only in the work area, and there mixed with our own strut. The
// work area at an edge where our strut is the largest says nothing of what lies beneath it, so
// what was learnt there before stays; a work area that is larger than everything the struts
// explain is a toolbar. A work area still showing one of our own earlier struts (the window
// manager has not caught up) teaches nothing, so a re-dock never walks by its own height. A
// window manager may put a new panel's strut in the work area before it lists the panel among
// its clients (openbox does): a toolbar that a client's strut then explains exactly was that
// panel, and is forgotten.
class ToolbarReservations
{
  public:
    // Takes in one reading of the work area; `own` is what our strut reserves now (nothing while
    // the window is unmapped) and `struts` what the other clients' struts reserve anywhere.
    void Read(const EdgeReservation& workArea, const EdgeReservation& own,
              const EdgeReservation& struts);
    // Our strut has been set to `own`.
    void Wrote(const EdgeReservation& own);

    const EdgeReservation& Reserved() const { return toolbars_; }

  private:
    static constexpr int Remembered = 4;
    bool WasOurs(int edge, int value) const;

    EdgeReservation toolbars_;
    std::array<QList<int>, 4> written_;
};
