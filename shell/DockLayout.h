#pragma once

#include <QRect>

// Docking states of the ticker window.
enum DockState : qint32 { DockTop = 1, DockBottom = 2, DockFloating = 5 };

// Where a docked strip goes: as wide as the screen, against the edge of the area that other
// panels leave free, `height` pixels high. Rectangles are in device pixels.
QRect DockedBand(qint32 edge, const QRect& screen, const QRect& freeArea, int height);

// The docking state after a drag dropped the window with its top at `topTwips`:
// within 400 twips of the screen's top it docks at the top, with its bottom within 400 twips of
// the screen's bottom it docks at the bottom, anywhere else it floats.
qint32 DropEdge(int topTwips, int heightTwips, int screenHeightTwips);

// A press and release less than 6 pixels apart in both directions is a click, not a drag.
bool IsDrag(QPoint pressed, QPoint released);

// Twips per pixel of a screen with `logicalDpi` dots per inch, rounded.
int TwipsPerPixel(double logicalDpi);
