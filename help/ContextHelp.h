#pragma once

class QShortcut;
class QWidget;

// Help context numbers: each names one text of the help book's popup file.
namespace HelpContext {
enum : int {
    // The settings dialog.
    frmSetup = 1000,
    frmInfo = 1010,
    optNews = 1011,
    frmFramework = 1020,
    optMonitorAll = 1021,
    optSymbols = 1022,
    frmSymbols = 1023,
    txtSymbol = 1024,
    Frame5 = 1030,
    chkStartup = 1031,
    txtMonitorTime = 1032,
    txtNewsCacheSize = 1033,
    Frame3 = 1040,
    optVisible = 1041,
    opHidden = 1042,
    chkMakeVisible = 1043,
    frmProxy = 1050,
    chkUseProxy = 1051,
    txtProxyAddress = 1052,
    txtProxyPort = 1053,
    cmdSave = 1060,
    cmdCancel = 1061,
    cmdHelp = 1062,
    cmdExit = 1063,
    // The ticker window.
    frmTicker = 2000,
    Ticker1 = 2001,
};
}

// A widget's help context number, kept as its dynamic property "HelpContextID"; 0 is none.
void SetHelpContextID(QWidget* widget, int id);
int HelpContextID(const QWidget* widget);

// The popup of the window's focused control: the number of the control, else of its nearest
// parent that has one.
void ShowContextHelp(QWidget* window);

// F1 anywhere in the window shows ShowContextHelp; the key goes no further.
QShortcut* InstallF1Help(QWidget* window);
