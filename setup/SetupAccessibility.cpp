#include "setup/SetupAccessibility.h"

#include "setup/frmSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

void Describe(QWidget* control, const QString& name, const char* description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(QCoreApplication::translate("frmSetup", description));
}

QString NameOf(const QAbstractButton* button)
{
    return button->text().remove(QLatin1Char('&'));
}

} // namespace

void DescribeSetupControls(frmSetup& f)
{
    f.Label1->setBuddy(f.txtMonitorTime);
    f.Label4->setBuddy(f.txtNewsCacheSize);
    f.Label5->setBuddy(f.txtProxyAddress);
    f.Label6->setBuddy(f.txtProxyPort);

    Describe(f.frmInfo, f.frmInfo->title(),
             QT_TRANSLATE_NOOP("frmSetup", "The web site whose news the ticker shows"));
    Describe(f.frmFramework, f.frmFramework->title(),
             QT_TRANSLATE_NOOP("frmSetup",
                               "All news of the source, or only news about the symbols you list"));
    Describe(f.optMonitorAll, NameOf(f.optMonitorAll),
             QT_TRANSLATE_NOOP("frmSetup", "Show all news of the chosen source"));
    Describe(f.optSymbols, NameOf(f.optSymbols),
             QT_TRANSLATE_NOOP("frmSetup", "Show only news about the symbols below"));
    Describe(f.frmSymbols, QCoreApplication::translate("frmSetup", "Symbols"),
             QT_TRANSLATE_NOOP("frmSetup", "Up to ten stock symbols whose news the ticker shows"));
    for (size_t i = 0; i < f.txtSymbol.size(); ++i)
        Describe(f.txtSymbol[i], QCoreApplication::translate("frmSetup", "Symbol %1").arg(i + 1),
                 QT_TRANSLATE_NOOP("frmSetup", "A stock symbol, up to five characters"));
    Describe(
        f.Frame5, f.Frame5->title(),
        QT_TRANSLATE_NOOP(
            "frmSetup", "Start at log-on, how often news is read and how many headlines are kept"));
    Describe(f.chkStartup, NameOf(f.chkStartup),
             QT_TRANSLATE_NOOP("frmSetup", "Start the program by itself when you log on"));
    Describe(
        f.txtMonitorTime, QCoreApplication::translate("frmSetup", "Monitor every ... minutes"),
        QT_TRANSLATE_NOOP("frmSetup", "How many minutes pass between two readings of the news"));
    Describe(f.txtNewsCacheSize, QCoreApplication::translate("frmSetup", "News cache"),
             QT_TRANSLATE_NOOP("frmSetup", "How many headlines the ticker keeps"));
    Describe(f.Frame3, f.Frame3->title(), QT_TRANSLATE_NOOP("frmSetup", "How the ticker starts"));
    Describe(f.optVisible, NameOf(f.optVisible),
             QT_TRANSLATE_NOOP("frmSetup", "The ticker shows when the program starts"));
    Describe(f.opHidden, NameOf(f.opHidden),
             QT_TRANSLATE_NOOP("frmSetup", "The ticker stays hidden when the program starts"));
    Describe(
        f.chkMakeVisible, NameOf(f.chkMakeVisible),
        QT_TRANSLATE_NOOP("frmSetup", "A hidden ticker shows itself when new headlines arrive"));
    Describe(f.frmProxy, f.frmProxy->title(),
             QT_TRANSLATE_NOOP("frmSetup", "The proxy server that news is read through"));
    Describe(f.chkUseProxy, NameOf(f.chkUseProxy),
             QT_TRANSLATE_NOOP("frmSetup", "Read news through a proxy server"));
    Describe(f.txtProxyAddress, QCoreApplication::translate("frmSetup", "Proxy address"),
             QT_TRANSLATE_NOOP("frmSetup", "The host name or address of the proxy"));
    Describe(f.txtProxyPort, QCoreApplication::translate("frmSetup", "Proxy port"),
             QT_TRANSLATE_NOOP("frmSetup", "The port number of the proxy"));
    Describe(f.cmdSave, NameOf(f.cmdSave),
             QT_TRANSLATE_NOOP("frmSetup", "Check and keep the settings"));
    Describe(f.cmdCancel, NameOf(f.cmdCancel),
             QT_TRANSLATE_NOOP("frmSetup", "Go back to the saved settings"));
    Describe(f.cmdHelp, NameOf(f.cmdHelp), QT_TRANSLATE_NOOP("frmSetup", "Open the help"));
    Describe(f.cmdExit, NameOf(f.cmdExit), QT_TRANSLATE_NOOP("frmSetup", "Close the dialog"));
    Describe(f.cmdAddFeed, NameOf(f.cmdAddFeed),
             QT_TRANSLATE_NOOP("frmSetup", "Add an RSS or Atom feed of your own as a news source"));
    Describe(f.cmdRemoveFeed, NameOf(f.cmdRemoveFeed),
             QT_TRANSLATE_NOOP("frmSetup", "Remove the chosen feed of your own"));
    Describe(f.cmdImportFeeds, NameOf(f.cmdImportFeeds),
             QT_TRANSLATE_NOOP("frmSetup", "Add the feeds of an OPML file"));
    Describe(f.cmdExportFeeds, NameOf(f.cmdExportFeeds),
             QT_TRANSLATE_NOOP("frmSetup", "Write your own feeds to an OPML file"));
    Describe(f.chkSourceLabels, NameOf(f.chkSourceLabels),
             QT_TRANSLATE_NOOP("frmSetup", "Each headline begins with its source's label"));
    Describe(f.txtSourceLabel, QCoreApplication::translate("frmSetup", "Source label"),
             QT_TRANSLATE_NOOP("frmSetup",
                               "The chosen source's label, up to 12 characters; empty for its id"));
    Describe(f.cboSourceColor, QCoreApplication::translate("frmSetup", "Source colour"),
             QT_TRANSLATE_NOOP("frmSetup", "The colour of the chosen source's label, or of its "
                                           "headlines when no label is shown"));
    Describe(f.cboMonitor, f.lblMonitor->text(),
             QT_TRANSLATE_NOOP("frmSetup", "The monitor the ticker docks on"));
    Describe(f.cmdPreferences, NameOf(f.cmdPreferences),
             QT_TRANSLATE_NOOP(
                 "frmSetup", "Pause, speed, font and colours of the ticker, watch and hide words"));
}
