#pragma once

#include "platform/DesktopDock.h"
#include "platform/KeyboardLoan.h"
#include "shell/StripLook.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

struct Settings;
class Ticker;
class QScreen;

// The strip the user sees: a window as wide as the chosen monitor (the primary one unless the
// settings name another) hosting the ticker control, docked as a desktop panel at the bottom or
// top edge (or floating after a drag), always on top, on every desktop.
class frmTicker : public QWidget
{
    Q_OBJECT

  public:
    // Design height of the strip.
    static constexpr int HeightTwips = 525;

    explicit frmTicker(Settings& settings, QWidget* parent = nullptr);
    ~frmTicker() override;

    Ticker& Ticker1() { return *ticker1_; }
    Settings& settings() { return settings_; }

    // 1 docked at the top, 2 docked at the bottom, 5 floating.
    qint32 DockEdge() const { return dockEdge_; }
    void setDockEdge(qint32 edge) { dockEdge_ = edge; }
    int BarHeightPx() const { return barHeightPx_; }
    int TwipsPerPixelY() const { return twipsPerPixelY_; }

    // Places the strip for DockEdge, reserves its band, keeps it on top and shows it.
    void DimensionAppBar();
    // Withdraws the reserved band.
    void RemoveAppBar();

    // Makes `popup`, about to open at `at`, a popup of the strip where the desktop needs that.
    void PreparePopup(QWidget& popup, const QPoint& at) { dock_->PreparePopup(*this, popup, at); }
    // Menus then open as popups of the strip, and the splash is not shown.
    bool TilesLooseWindows() const { return dock_->TilesLooseWindows(); }

    // Showing restarts scrolling, hiding stops it; a hidden window frees its band.
    void ShowTicker();
    void HideTicker();

    // Gives the strip the preferences of the settings (pause, pace, font, colours) at once; the
    // control's stored properties stay as they are.
    void ApplyPreferences();
    // The control's stored look and pace, which the preferences fall back to.
    const StoredLook& Stored() const { return stored_; }
    // Where the keyboard opens the popup menu: the middle of the strip's inner edge.
    QPoint MenuPosition() const;

    // Moves the strip to the monitor the settings name now (or the primary one).
    void FollowMonitor();

    // Every map goes through the desktop's dock preparation, whoever shows the window.
    void setVisible(bool visible) override;

  signals:
    // The user asked to end the program (the menu, or a close request from outside).
    void ExitRequested();
    void SettingsRequested();
    // The window of recent headlines is asked for (the menu, or its key on the strip).
    void HistoryRequested();
    // A web link was dropped on the strip: to be added as a feed of the user's own.
    void FeedLinkDropped(const QString& link);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void InitTickerWindow();
    // A band equal to the one in place is placed again only when `force` is set.
    void PlaceBand(bool force);
    void ScreenChanged();
    void PanelsChanged();
    QScreen* ChosenScreen(const QScreen* leaving = nullptr) const;
    void WatchScreen(QScreen* screen);
    void Ticker1_Click();
    void Ticker1_MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void Ticker1_MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void EndDragMeasure();
    void ApplyColors();
    // The design height, or what the strip's font needs where that is taller.
    int StripHeight() const;
    bool StripKeyPressed(const QKeyEvent& event);

    Settings& settings_;
    Ticker* ticker1_ = nullptr;
    std::unique_ptr<DesktopDock> dock_;
    std::unique_ptr<KeyboardLoan> keyboard_ = KeyboardLoan::Create();
    QPointer<QScreen> screen_;
    qint32 dockEdge_ = 0;
    int twipsPerPixelX_ = 15;
    int twipsPerPixelY_ = 15;
    // The strip's height as the program sized it (logical pixels). The window's own height()
    // follows the window manager's notices, and one may arrive late, still telling of an
    // earlier size: a band placed from that would bring the earlier size back for good.
    int barHeightPx_ = 0;
    // The band in place (device pixels); null while floating.
    QRect placedBand_;
    // The cursor where a button other than the right one went down, while a drag is measured.
    bool measuring_ = false;
    // The last release ended a drag; cleared once its events are handled.
    bool dragged_ = false;
    QPoint dragStart_;
    StoredLook stored_;
};
