#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

class QMenu;
class QWidget;
class frmTicker;

// Command ids of the popup menu.
enum PopupCommand : int {
    CmdAbout = 101,
    CmdExit = 103,
    CmdStartStop = 104,
    CmdSettings = 106,
    CmdHelp = 108,
    CmdDock = 110,
    CmdShowHide = 111,
    CmdSeparator1 = 112,
    CmdSeparator2 = 113,
    CmdSeparator3 = 114,
    CmdContact = 115,
    CmdDirection = 119,
    CmdHistory = 120,
};

// One entry of the popup menu as it is built for the current state.
struct PopupMenuEntry
{
    int Id = 0;
    QString Caption; // empty for a separator
    bool Separator = false;
    bool Default = false; // shown bold

    bool operator==(const PopupMenuEntry&) const = default;
};

// What the menu's captions and conditions depend on.
struct PopupMenuState
{
    bool TickerVisible = true;
    bool Moving = false;
    qint32 Direction = 0;
    qint32 DockEdge = 2;
};

// The entries for `state`, in menu order.
QList<PopupMenuEntry> PopupMenuEntries(const PopupMenuState& state);

// The state of `ticker` as the menu reads it.
PopupMenuState PopupMenuStateOf(frmTicker& ticker);

// Fills `menu` afresh with the entries for the ticker's state; each action carries its id.
void FillPopupMenu(QMenu& menu, frmTicker& ticker);

// Builds the menu afresh, opens it at `at` (the cursor when not given) with `owner` in front and
// carries out the chosen command; a dismissed menu does nothing.
void ShowPopupMenu(frmTicker& ticker, QWidget* owner, std::optional<QPoint> at = std::nullopt);

// Carries out one command; ids outside the menu do nothing.
void RunPopupCommand(frmTicker& ticker, int id);
