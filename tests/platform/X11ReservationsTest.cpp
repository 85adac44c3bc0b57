#include "platform/X11Reservations.h"

#include <gtest/gtest.h>

namespace {

const QSize kRoot(1920, 1080);

TEST(ReservationOf, CountsAStrutOnlyWhereItsRangeMeetsTheMonitor)
{
    // A panel 30 high at the bottom of the right half, and 20 at the top over the whole width.
    const StrutPartial strut{0, 0, 20, 30, 0, 0, 0, 0, 0, 1919, 960, 1919};
    EXPECT_EQ(ReservationOf(strut, QRect(0, 0, 960, 1080)), (EdgeReservation{0, 0, 20, 0}));
    EXPECT_EQ(ReservationOf(strut, QRect(960, 0, 960, 1080)), (EdgeReservation{0, 0, 20, 30}));
    EXPECT_EQ(ReservationOf(strut, QRect()), (EdgeReservation{0, 0, 20, 30}));
    // A plain strut holds its edge over the whole root.
    const StrutPartial plain = FromPlainStrut({0, 0, 0, 24}, kRoot);
    EXPECT_EQ(ReservationOf(plain, QRect(0, 0, 10, 10)), (EdgeReservation{0, 0, 0, 24}));
}

TEST(ReservationOf, ReadsTheWorkAreaAsDistancesFromTheRootsEdges)
{
    EXPECT_EQ(ReservationOf(QRect(0, 25, 1920, 1030), kRoot), (EdgeReservation{0, 0, 25, 25}));
    EXPECT_EQ(ReservationOf(QRect(48, 0, 1872, 1080), kRoot), (EdgeReservation{48, 0, 0, 0}));
    EXPECT_EQ(ReservationOf(QRect(), kRoot), EdgeReservation{});
}

TEST(FreePart, IsTheMonitorLessTheReservations)
{
    EXPECT_EQ(FreePart(QRect(0, 0, 1920, 1080), kRoot, {0, 0, 30, 24}),
              QRect(QPoint(0, 30), QPoint(1919, 1055)));
    // A monitor that ends above the root's bottom keeps its own bottom.
    EXPECT_EQ(FreePart(QRect(0, 0, 1280, 1024), kRoot, {0, 0, 0, 24}), QRect(0, 0, 1280, 1024));
    // Reservations that leave nothing keep the monitor.
    EXPECT_EQ(FreePart(QRect(0, 0, 1920, 1080), kRoot, {0, 0, 600, 600}), QRect(0, 0, 1920, 1080));
}

TEST(BandStrut, ReservesFromTheRootsEdgeOverTheBandsWidth)
{
    const StrutPartial bottom = BandStrut(false, QRect(1920, 1021, 1280, 35), QSize(3200, 1080));
    EXPECT_EQ(bottom, (StrutPartial{0, 0, 0, 59, 0, 0, 0, 0, 0, 0, 1920, 3199}));
    const StrutPartial top = BandStrut(true, QRect(0, 25, 1920, 35), kRoot);
    EXPECT_EQ(top, (StrutPartial{0, 0, 60, 0, 0, 0, 0, 0, 0, 1919, 0, 0}));
}

// xfce's launcher: 306x49 at the bottom centre, no strut of its own.
TEST(EdgeDockStrut, ADockWindowAtTheMonitorsEdgeReservesWhatItCovers)
{
    const QRect monitor(0, 0, 1920, 1080);
    const struct
    {
        const char* what;
        QRect window;
        StrutPartial strut;
    } cases[] = {
        {"at the bottom", QRect(807, 1031, 306, 49), {0, 0, 0, 49, 0, 0, 0, 0, 0, 0, 807, 1112}},
        {"at the top", QRect(807, 0, 306, 49), {0, 0, 49, 0, 0, 0, 0, 0, 807, 1112, 0, 0}},
        {"above the bottom", QRect(807, 1000, 306, 49), {}},
        {"on another monitor", QRect(2000, 1031, 306, 49), {}},
        {"the whole height", QRect(0, 0, 40, 1080), {}},
        {"not mapped", QRect(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EdgeDockStrut(c.window, monitor, kRoot), c.strut) << c.what;
    // On the right monitor of two, the bottom strut counts from the root's edge.
    EXPECT_EQ(
        EdgeDockStrut(QRect(2727, 1031, 306, 49), QRect(1920, 0, 1280, 1080), QSize(3200, 1080)),
        (StrutPartial{0, 0, 0, 49, 0, 0, 0, 0, 0, 0, 2727, 3032}));
}

// One reading of the work area: what it shows, what our strut holds then, what other clients'
// struts hold, and what the toolbars come to at the bottom afterwards.
struct Reading
{
    const char* what;
    int workArea;
    int own;
    int struts;
    int toolbar;
};

void Replay(const char* story, std::initializer_list<Reading> readings)
{
    ToolbarReservations toolbars;
    for (const Reading& r : readings) {
        if (r.own > 0)
            toolbars.Wrote({0, 0, 0, r.own});
        toolbars.Read({0, 0, 0, r.workArea}, {0, 0, 0, r.own}, {0, 0, 0, r.struts});
        EXPECT_EQ(toolbars.Reserved().Bottom, r.toolbar) << story << ": " << r.what;
    }
}

TEST(ToolbarReservations, LearnOnlyWhatNoStrutExplains)
{
    Replay("a toolbar that is no client",
           {{"before the strip", 25, 0, 0, 25},
            {"our strip above it holds the work area", 60, 60, 0, 25},
            {"again", 60, 60, 0, 25},
            {"hidden", 25, 0, 0, 25}});
    Replay("an EWMH panel is no toolbar",
           {{"the panel alone", 40, 0, 40, 0},
            {"our strip above it", 75, 75, 40, 0},
            {"the panel gone, the work area still ours", 75, 75, 0, 0}});
    Replay("a toolbar grows past our strip",
           {{"before", 25, 0, 0, 25}, {"docked", 60, 60, 0, 25}, {"grown", 90, 60, 0, 90}});
    Replay("a toolbar goes while the strip is elsewhere",
           {{"before", 25, 0, 0, 25}, {"gone", 0, 0, 0, 0}});
    // The window manager writes the work area first and its client list after: a reading in
    // between sees a reservation that no listed client explains.
    Replay("a panel listed after its strut reached the work area",
           {{"the strip above the tray", 59, 59, 24, 0},
            {"the panel's strut, the panel not yet listed", 60, 59, 24, 60},
            {"listed", 60, 59, 60, 0},
            {"the strip above the panel", 95, 95, 60, 0},
            {"the panel gone, the work area still ours", 95, 95, 24, 0}});
}

TEST(ToolbarReservations, AWorkAreaStillShowingOurEarlierStrutTeachesNothing)
{
    // The panel below the strip went away and the strip moved down; the window manager has not
    // yet seen the smaller strut when the next reading comes.
    Replay("stale work area", {{"above the panel", 75, 75, 40, 0},
                               {"moved down, old work area", 75, 35, 0, 0},
                               {"the window manager caught up", 35, 35, 0, 0}});
    // Docked at the top now: the bottom of the work area still shows the old bottom strut.
    Replay("edge changed", {{"at the bottom", 35, 35, 0, 0},
                            {"at the top, stale bottom", 35, 0, 0, 0},
                            {"settled", 0, 0, 0, 0}});
}

} // namespace
