#pragma once

#include "core/Settings.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class Ticker;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// What the strip shows where the preferences choose nothing: its font, colours (the system's
// 32-bit values) and the interval its pace starts from.
struct StripLook
{
    QFont Font;
    qint32 Text = 0, New = 0, Back = 0, Watch = 0;
    qint32 StoredInterval = 15;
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

    void Fill(const TickerPreferences& preferences, const StripLook& strip);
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
    Ticker* picPreview;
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
    qint32 ShownColor(const QByteArray& chosen, qint32 fallback) const;
    void Cancel();

    TickerPreferences shown_;
    StripLook strip_;
    // The preferences as they were when the page was opened, for Cancel.
    TickerPreferences opened_;
};
