#pragma once

#include "core/Settings.h"

#include <QColor>
#include <QDialog>
#include <QFont>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// What the strip shows where the preferences choose nothing.
struct StripLook
{
    QFont Font;
    QColor Text, New, Back, Watch;
};

// The strip's side of the page, which the program hands it: the strip's own look and a preview
// strip that shows a set of preferences at once.
class StripPreview
{
  public:
    virtual ~StripPreview() = default;
    virtual StripLook Look() const = 0;
    // The preview strip, placed in the page.
    virtual QWidget& Strip() = 0;
    virtual void Show(const TickerPreferences& preferences) = 0;
    // The preview moves only while the page can be seen.
    virtual void SetMoving(bool moving) = 0;
    virtual double PixelsPerSecond(double pixelsPerTick) const = 0;
};

// The settings dialog's page for the program's comforts: pause on hover, speed, the strip's
// font and colours, watch and hide words. It edits the settings dialog's pending copy of the
// preferences; the settings dialog's Save stores them. A preview strip shows each change at
// once; Cancel takes back what changed since the page was opened.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit PreferencesDialog(QWidget* parent = nullptr);

    // Places the preview strip in the page; without one it shows none.
    void SetPreview(std::unique_ptr<StripPreview> preview);
    void Fill(const TickerPreferences& preferences);
    TickerPreferences Preferences() const;
    // The speed in pixels a second that the slider's position gives.
    double PixelsPerSecond() const;
    QCheckBox* chkPauseOnHover;
    QLabel* lblSpeed;
    QSlider* sldSpeed;
    QLabel* lblSpeedValue;
    QPushButton* cmdFont;
    QPushButton* cmdTextColor;
    QPushButton* cmdNewColor;
    QPushButton* cmdBackColor;
    QPushButton* cmdWatchColor;
    QPushButton* cmdDefaultLook;
    QCheckBox* chkFollowDesktop;
    QLabel* lblWatchWords;
    QLineEdit* txtWatchWords;
    QCheckBox* chkWatchSymbols;
    QCheckBox* chkNotify;
    QLabel* lblHideWords;
    QLineEdit* txtHideWords;
    QPushButton* cmdClose;
    QPushButton* cmdCancel;

  signals:
    void Changed();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ChooseFont();
    void ChooseColor(QByteArray TickerPreferences::*field, const QString& title);
    void ShowChoices();
    void ShowPreview();
    QFont ShownFont() const;
    QColor ShownColor(const QByteArray& chosen, const QColor& fallback) const;
    void Cancel();

    TickerPreferences shown_;
    std::unique_ptr<StripPreview> preview_;
    StripLook strip_;
    // The preferences as they were when the page was opened, for Cancel.
    TickerPreferences opened_;
};
