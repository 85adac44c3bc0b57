#include "shell/StripColors.h"

#include "core/Settings.h"
#include "ticker/Colors.h"

#include <QPalette>

namespace {

// Watched headlines are orange unless chosen otherwise: apart from the stored green and dark
// yellow, and clear on the black strip and on the dark themes' backgrounds.
constexpr qint32 kWatchColor = 0x00408CFF; // #FF8C40

qint32 Chosen(const QByteArray& text, qint32 fallback)
{
    const QColor color = QColor::fromString(QLatin1String(text));
    return color.isValid() ? FromQColor(color) : fallback;
}

} // namespace

StripColors ChosenColors(const TickerPreferences& p, const QPalette& palette,
                         const StripColors& stored)
{
    StripColors colors;
    if (p.FollowDesktopColors) {
        colors.Text = FromQColor(palette.color(QPalette::Active, QPalette::WindowText));
        colors.New = FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
        colors.Back = FromQColor(palette.color(QPalette::Active, QPalette::Window));
    } else {
        colors.Text = Chosen(p.TextColor, stored.Text);
        colors.New = Chosen(p.NewColor, stored.New);
        colors.Back = Chosen(p.BackgroundColor, stored.Back);
    }
    colors.Watch = Chosen(p.WatchColor, kWatchColor);
    return colors;
}
