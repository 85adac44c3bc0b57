#pragma once

#include "shell/Tray.h"

#include <QMenu>
#include <QObject>

#include <memory>

class frmTicker;

// The hidden host of the tray icon: it adds the icon while it lives, a left click on the icon
// hides or shows the ticker window, a right click opens the popup menu. A StatusNotifierItem host
// shows the menu itself, so there the menu is exported, filled afresh before it shows, and its
// commands run after the host's call has returned.
class frmSysTray : public QObject
{
    Q_OBJECT

  public:
    explicit frmSysTray(frmTicker& ticker, QObject* parent = nullptr);
    ~frmSysTray() override;

    Tray& Tray1() { return tray1_; }
    // The downloads' state below the icon's tooltip.
    void SetStatus(const QString& text);

  private:
    void Tray1_LeftClick();
    void Tray1_RightClick();

    void ExportMenu();
    // The exported menu follows the strip's state.
    void FillExported();

    frmTicker& ticker_;
    Tray tray1_;
    std::unique_ptr<QMenu> exported_;
};
