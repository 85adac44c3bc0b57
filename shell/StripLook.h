#pragma once

#include "shell/StripColors.h"

#include <QFont>

class QPalette;
class Ticker;
struct TickerPreferences;

// The control's stored look and pace, which the preferences fall back to.
struct StoredLook
{
    StripColors Colors;
    QFont Font;
    qint32 Interval = 1;
};

// Gives a ticker control the preferences' pause, pace, font and colours (the palette's where they
// follow the desktop), the stored look where they choose nothing. A running control restarts
// when its period changes.
void ApplyStripLook(Ticker& ticker, const TickerPreferences& preferences, const StoredLook& stored,
                    const QPalette& palette);
// The colours alone, as a change of the desktop's palette asks.
void ApplyStripColors(Ticker& ticker, const TickerPreferences& preferences,
                      const StoredLook& stored, const QPalette& palette);
// The pixels a second that a speed in pixels a tick gives over the stored interval.
double PixelsPerSecond(double pixelsPerTick, const StoredLook& stored);
