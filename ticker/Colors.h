#pragma once

#include <QColor>
#include <QtGlobal>

// The system's 32-bit colour values: low byte red, then green, then blue. A value with the top
// bit set names a system colour (its low byte is the index, 0x0F button face, 0x12 button text)
// and is taken from the application palette; an unknown index gives the window text colour.
QColor ToQColor(qint32 value);

// The 32-bit value of an ordinary colour (alpha is dropped).
qint32 FromQColor(const QColor& color);
