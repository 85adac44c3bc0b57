#include "shell/PopupMenu.h"

#include "core/Settings.h"
#include "help/HTMLHelp.h"
#include "platform/NestedLoop.h"
#include "platform/OpenUrl.h"
#include "shell/DockLayout.h"
#include "shell/frmSplash.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

QList<PopupMenuEntry> PopupMenuEntries(const PopupMenuState& state)
{
    QList<PopupMenuEntry> entries;
    auto item = [&entries](int id, const char* caption, bool isDefault = false) {
        entries.append({id, QCoreApplication::translate("PopupMenu", caption), false, isDefault});
    };
    auto separator = [&entries](int id) { entries.append({id, QString(), true, false}); };

    if (state.TickerVisible) {
        item(CmdStartStop,
             state.Moving ? QT_TRANSLATE_NOOP("PopupMenu", "&Pause Ticker")
                          : QT_TRANSLATE_NOOP("PopupMenu", "&Start Ticker"),
             true);
        item(CmdDirection, state.Direction == 0
                               ? QT_TRANSLATE_NOOP("PopupMenu", "Scroll ticker to &Right")
                               : QT_TRANSLATE_NOOP("PopupMenu", "Scroll ticker to &Left"));
        item(CmdDock, state.DockEdge == DockBottom
                          ? QT_TRANSLATE_NOOP("PopupMenu", "Dock ticker at &Top")
                          : QT_TRANSLATE_NOOP("PopupMenu", "Dock ticker at &Bottom"));
    }
    item(CmdShowHide, state.TickerVisible ? QT_TRANSLATE_NOOP("PopupMenu", "&Hide ticker")
                                          : QT_TRANSLATE_NOOP("PopupMenu", "Sh&ow ticker"));
    separator(CmdSeparator1);
    item(CmdHistory, QT_TRANSLATE_NOOP("PopupMenu", "Rece&nt headlines..."));
    item(CmdContact, QT_TRANSLATE_NOOP("PopupMenu", "&Contact us"));
    separator(CmdSeparator2);
    item(CmdSettings, QT_TRANSLATE_NOOP("PopupMenu", "Se&ttings .."));
    separator(CmdSeparator3);
    item(CmdHelp, QT_TRANSLATE_NOOP("PopupMenu", "H&elp .."));
    item(CmdAbout, QT_TRANSLATE_NOOP("PopupMenu", "&About .."));
    item(CmdExit, QT_TRANSLATE_NOOP("PopupMenu", "&Exit"));
    return entries;
}

PopupMenuState PopupMenuStateOf(frmTicker& ticker)
{
    return {ticker.isVisible(), ticker.Ticker1().Moving(), ticker.Ticker1().Direction(),
            ticker.DockEdge()};
}

void FillPopupMenu(QMenu& menu, frmTicker& ticker)
{
    menu.clear();
    for (const PopupMenuEntry& entry : PopupMenuEntries(PopupMenuStateOf(ticker))) {
        if (entry.Separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.Caption);
        action->setData(entry.Id);
        if (entry.Default)
            menu.setDefaultAction(action);
    }
}

void ShowPopupMenu(frmTicker& ticker, QWidget* owner, std::optional<QPoint> at)
{
    int chosen = 0;
    {
        QMenu menu(owner);
        FillPopupMenu(menu, ticker);
        if (owner)
            owner->activateWindow();
        // The menu runs its own event loop; the windows may go away meanwhile.
        const QPointer<QWidget> ownerAlive(owner);
        const QPointer<frmTicker> tickerAlive(&ticker);
        const NestedLoop loop([&menu] { menu.close(); });
        const QPoint opensAt = at.value_or(QCursor::pos());
        if (owner == &ticker)
            ticker.PreparePopup(menu, opensAt);
        if (QAction* action = menu.exec(opensAt))
            chosen = action->data().toInt();
        if ((owner && !ownerAlive) || !tickerAlive)
            return;
    }
    RunPopupCommand(ticker, chosen);
}

void RunPopupCommand(frmTicker& ticker, int id)
{
    Ticker& ticker1 = ticker.Ticker1();
    switch (id) {
    case CmdStartStop:
        if (ticker1.Moving())
            ticker1.StopText();
        else
            ticker1.StartText();
        break;
    case CmdDirection:
        ticker1.setDirection(ticker1.Direction() == 0 ? 1 : 0);
        break;
    case CmdDock:
        ticker.setDockEdge(ticker.DockEdge() == DockBottom ? DockTop : DockBottom);
        ticker.DimensionAppBar();
        break;
    case CmdShowHide:
        if (ticker.isVisible())
            ticker.HideTicker();
        else
            ticker.ShowTicker();
        break;
    case CmdContact:
        OpenMailLink(ticker.settings().ContactEmail, kProgramName);
        break;
    case CmdSettings:
        emit ticker.SettingsRequested();
        break;
    case CmdHistory:
        emit ticker.HistoryRequested();
        break;
    case CmdHelp:
        HTMLHelp::ShowContents(nullptr);
        break;
    case CmdAbout:
        frmSplash::Display();
        break;
    case CmdExit:
        emit ticker.ExitRequested();
        break;
    default:
        break;
    }
}
