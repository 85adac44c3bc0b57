#pragma once

#include <QtGlobal>

class QPalette;
struct TickerPreferences;

// The strip's colours as the system's 32-bit values.
struct StripColors
{
    qint32 Text = 0;
    qint32 New = 0;
    qint32 Back = 0;
    qint32 Watch = 0;
    bool operator==(const StripColors&) const = default;
};

// The colours the preferences choose: the desktop's (window text, highlight, window) when they
// follow it, else each chosen colour or, where none is chosen, the strip's stored one. Watched
// items take the chosen watch colour, else one of their own that no other default shares.
StripColors ChosenColors(const TickerPreferences& preferences, const QPalette& palette,
                         const StripColors& stored);
