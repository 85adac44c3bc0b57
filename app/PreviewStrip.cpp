#include "app/PreviewStrip.h"

#include "core/Preferences.h"
#include "ticker/Colors.h"
#include "ticker/Ticker.h"

#include <QCoreApplication>
#include <QPalette>
#include <QPointer>

PreviewStrip::PreviewStrip(StoredLook stored) : stored_(std::move(stored)), ticker_(new Ticker)
{
    ticker_->setMinimumHeight(35);
    ticker_->Recolor(stored_.Colors.Text, stored_.Colors.New, stored_.Colors.Back);
    for (const char* sample :
         {QT_TRANSLATE_NOOP("PreviewStrip", "Preview: a headline as the strip shows it"),
          QT_TRANSLATE_NOOP("PreviewStrip", "Another headline")})
        ticker_->setCaption(QCoreApplication::translate("PreviewStrip", sample));
}

PreviewStrip::~PreviewStrip()
{
    // Before it is placed, the control is the preview's own.
    if (!ticker_->parent())
        delete ticker_;
}

StripLook PreviewStrip::Look() const
{
    const StripColors colors = ChosenColors(TickerPreferences{}, QPalette(), stored_.Colors);
    return {stored_.Font, ToQColor(colors.Text), ToQColor(colors.New), ToQColor(colors.Back),
            ToQColor(colors.Watch)};
}

QWidget& PreviewStrip::Strip()
{
    return *ticker_;
}

void PreviewStrip::Show(const TickerPreferences& preferences)
{
    ApplyStripLook(*ticker_, preferences, stored_, ticker_->palette());
}

void PreviewStrip::SetMoving(bool moving)
{
    if (moving)
        ticker_->StartText();
    else
        ticker_->StopText();
}

double PreviewStrip::PixelsPerSecond(double pixelsPerTick) const
{
    return ::PixelsPerSecond(pixelsPerTick, stored_);
}
