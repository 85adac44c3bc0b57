#include "shell/StripLook.h"

#include "core/Preferences.h"
#include "platform/MessageBox.h"
#include "ticker/Ticker.h"
#include "ticker/TickerPace.h"

void ApplyStripLook(Ticker& ticker, const TickerPreferences& p, const StoredLook& stored,
                    const QPalette& palette)
{
    ticker.setPauseOnHover(p.PauseOnHover);
    const TickerPace pace = TickerPace::For(p.TickerSpeed, stored.Interval);
    ticker.setSpeed(pace.Speed);
    if (pace.Interval != ticker.Interval()) {
        ticker.setInterval(pace.Interval);
        // The timer takes its period when it starts.
        if (ticker.Moving()) {
            ticker.StopText();
            try {
                ticker.StartText();
            } catch (const ProgramError& error) {
                ShowError(QString(), &error);
            }
        }
    }
    QFont font;
    if (p.TickerFont.isEmpty() || !font.fromString(QString::fromUtf8(p.TickerFont)))
        font = stored.Font;
    if (font != ticker.Font())
        ticker.RefontItems(font);
    ApplyStripColors(ticker, p, stored, palette);
}

void ApplyStripColors(Ticker& ticker, const TickerPreferences& p, const StoredLook& stored,
                      const QPalette& palette)
{
    const StripColors colors = ChosenColors(p, palette, stored.Colors);
    ticker.Recolor(colors.Text, colors.New, colors.Back);
    ticker.setWatchColor(colors.Watch);
}

double PixelsPerSecond(double pixelsPerTick, const StoredLook& stored)
{
    // The timer's period is Interval + 1 milliseconds.
    const TickerPace pace = TickerPace::For(pixelsPerTick, stored.Interval);
    return pace.Speed * 1000.0 / (double(pace.Interval) + 1);
}
