#include "shell/DockLayout.h"

#include <gtest/gtest.h>

namespace {

struct DropCase
{
    const char* what;
    int topTwips;
    qint32 edge;
};

// A 1080-pixel screen at 15 twips per pixel: 16200 twips; the strip is 525 twips high.
TEST(DropEdge, FollowsTheMarginsAtBothEdges)
{
    const DropCase cases[] = {
        {"at the very top", 0, DockTop},
        {"just inside the top margin", 400, DockTop},
        {"just outside the top margin", 401, DockFloating},
        {"in the middle", 8000, DockFloating},
        {"bottom just outside the margin", 16200 - 400 - 525 - 1, DockFloating},
        {"bottom just inside the margin", 16200 - 400 - 525, DockBottom},
        {"against the bottom", 16200 - 525, DockBottom},
        {"partly below the screen", 16200, DockBottom},
    };
    for (const DropCase& c : cases)
        EXPECT_EQ(DropEdge(c.topTwips, 525, 16200), c.edge) << c.what;
}

TEST(IsDrag, SixPixelsInEitherDirectionIsADrag)
{
    const QPoint start(500, 1000);
    const struct
    {
        QPoint offset;
        bool drag;
    } cases[] = {
        {{0, 0}, false}, {{5, 5}, false}, {{-5, -5}, false}, {{6, 0}, true},
        {{0, 6}, true},  {{-6, 0}, true}, {{0, -6}, true},   {{5, -300}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDrag(start, start + c.offset), c.drag) << c.offset.x() << "," << c.offset.y();
}

TEST(DockedBand, SitsAgainstTheEdgeOfTheFreeArea)
{
    const QRect screen(0, 0, 1920, 1080);
    // A 24-pixel panel at the bottom and a 30-pixel one at the top.
    const QRect free(QPoint(0, 30), QPoint(1919, 1055));
    EXPECT_EQ(DockedBand(DockBottom, screen, free, 35), QRect(0, 1021, 1920, 35));
    EXPECT_EQ(DockedBand(DockTop, screen, free, 35), QRect(0, 30, 1920, 35));
    EXPECT_EQ(DockedBand(DockBottom, screen, screen, 35), QRect(0, 1045, 1920, 35));
    // A second screen to the right keeps the band on its own screen.
    const QRect right(1920, 0, 1280, 1024);
    EXPECT_EQ(DockedBand(DockTop, right, right, 35), QRect(1920, 0, 1280, 35));
}

TEST(TwipsPerPixel, RoundsTheScreensDensity)
{
    EXPECT_EQ(TwipsPerPixel(96), 15);
    EXPECT_EQ(TwipsPerPixel(120), 12);
    EXPECT_EQ(TwipsPerPixel(144), 10);
    EXPECT_EQ(TwipsPerPixel(0), 15); // a screen that reports nothing counts as 96 dpi
}

} // namespace
