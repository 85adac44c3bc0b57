#pragma once

#include "setup/PreferencesDialog.h"
#include "shell/StripLook.h"

class Ticker;

// The preferences page's preview: a ticker control of its own with two sample headlines, shown
// with the strip's stored look where the preferences choose nothing, as the strip would be.
class PreviewStrip : public StripPreview
{
  public:
    explicit PreviewStrip(StoredLook stored);
    ~PreviewStrip() override;

    StripLook Look() const override;
    QWidget& Strip() override;
    void Show(const TickerPreferences& preferences) override;
    void SetMoving(bool moving) override;
    double PixelsPerSecond(double pixelsPerTick) const override;

  private:
    StoredLook stored_;
    // Owned by the page once it is placed there.
    Ticker* ticker_;
};
