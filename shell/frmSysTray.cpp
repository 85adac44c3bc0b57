#include "shell/frmSysTray.h"

#include "platform/StatusNotifierHost.h"
#include "shell/PopupMenu.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"

#include <QAction>
#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>

frmSysTray::frmSysTray(frmTicker& ticker, QObject* parent) : QObject(parent), ticker_(ticker)
{
    tray1_.setTrayImage(Ticker::BuiltInPicture());
    connect(&tray1_, &Tray::LeftClick, this, &frmSysTray::Tray1_LeftClick);
    connect(&tray1_, &Tray::RightClick, this, &frmSysTray::Tray1_RightClick);
    tray1_.setTrayToolTip(QCoreApplication::translate("frmSysTray", "Click to Hide/Unhide)"));
    if (StatusNotifierHostRegistered())
        ExportMenu();
    tray1_.Show(true);
}

void frmSysTray::ExportMenu()
{
    exported_ = std::make_unique<QMenu>();
    FillPopupMenu(*exported_, ticker_);
    connect(exported_.get(), &QMenu::aboutToShow, this,
            [this] { FillPopupMenu(*exported_, ticker_); });
    connect(exported_.get(), &QMenu::triggered, this, [this](QAction* action) {
        const int id = action->data().toInt();
        // The host waits for the answer to its call; Exit or a dialog must not keep it waiting.
        QTimer::singleShot(0, this, [this, id] {
            RunPopupCommand(ticker_, id);
            FillExported();
        });
    });
    tray1_.setContextMenu(exported_.get());
}

frmSysTray::~frmSysTray()
{
    tray1_.Show(false);
}

void frmSysTray::SetStatus(const QString& text)
{
    tray1_.setStatusText(text);
    if (tray1_.IsVisible())
        tray1_.Show(true);
}

void frmSysTray::Tray1_LeftClick()
{
    if (ticker_.isVisible())
        ticker_.HideTicker();
    else
        ticker_.ShowTicker();
    FillExported();
}

void frmSysTray::Tray1_RightClick()
{
    // The hidden host has no window of its own; the menu opens without an owner, except where
    // that would make it a tiled window: there it is a popup of the strip, which must be shown.
    const auto show = [this] {
        if (!ticker_.TilesLooseWindows()) {
            ShowPopupMenu(ticker_, nullptr);
        } else if (!ticker_.isVisible()) {
            ticker_.ShowTicker();
            FillExported();
        } else {
            ShowPopupMenu(ticker_, &ticker_);
        }
    };
    if (!exported_) {
        show();
        return;
    }
    // A host that asks for the menu by a call gets its answer before the menu runs.
    QTimer::singleShot(0, this, show);
}

void frmSysTray::FillExported()
{
    if (exported_)
        FillPopupMenu(*exported_, ticker_);
}
