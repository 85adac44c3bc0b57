#include "shell/DockLayout.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int DropMarginTwips = 400;
constexpr int DragThresholdPx = 6;
} // namespace

QRect DockedBand(qint32 edge, const QRect& screen, const QRect& freeArea, int height)
{
    if (edge == DockTop)
        return QRect(screen.left(), freeArea.top(), screen.width(), height);
    return QRect(screen.left(), freeArea.bottom() + 1 - height, screen.width(), height);
}

qint32 DropEdge(int topTwips, int heightTwips, int screenHeightTwips)
{
    if (topTwips <= DropMarginTwips)
        return DockTop;
    if (topTwips + heightTwips >= screenHeightTwips - DropMarginTwips)
        return DockBottom;
    return DockFloating;
}

bool IsDrag(QPoint pressed, QPoint released)
{
    return std::abs(released.x() - pressed.x()) >= DragThresholdPx ||
           std::abs(released.y() - pressed.y()) >= DragThresholdPx;
}

int TwipsPerPixel(double logicalDpi)
{
    if (logicalDpi <= 0)
        return 15;
    return int(std::lround(1440.0 / logicalDpi));
}
