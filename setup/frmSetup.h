#pragma once

#include "core/OwnFeeds.h"
#include "core/SourceMarks.h"
#include "setup/PreferencesDialog.h"
#include "setup/SaveSetup.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QMessageBox>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class PreferencesDialog;
struct Settings;
struct FeedLink;

// What the settings dialog asks of the rest of the program.
struct SetupRequests
{
    // Whether the source's symbol page knows a symbol.
    std::function<bool(const NewsSource& source, const QByteArray& symbol)> CheckSymbol;
    // Why an address is no feed the program can read, or an empty text when it is one; for a web
    // page that names feeds, offered (when given) gets them.
    std::function<QString(const QByteArray& address, QList<FeedLink>* offered)> CheckFeed;
    // The strip's look and a preview strip for the preferences page.
    std::function<std::unique_ptr<StripPreview>()> Preview;
};

// The settings dialog: edits the settings set and the chosen source's symbols, checks them and
// saves them. Non-modal; showing it after it was closed fills it again.
class frmSetup : public QDialog
{
    Q_OBJECT

  public:
    frmSetup(Settings& settings, SetupRequests requests, QWidget* parent = nullptr);
    ~frmSetup() override;

    // Dialog state.
    bool Changed = false;
    bool SymbolsChanged = false;
    qint16 SelectedOption = 0;

    // Fills the controls from the settings (on loading and after Cancel).
    void FillDialog();

    // The controls, by their names.
    QGroupBox* frmInfo;
    QList<QRadioButton*> optNews;
    // Beside each source: read it together with the chosen one (whose tick is always on).
    QList<QCheckBox*> chkNews;
    // Under the list: whether headlines show their source's label, and the chosen source's label
    // and colour.
    QCheckBox* chkSourceLabels;
    QLabel* lblSourceLabel;
    QLineEdit* txtSourceLabel;
    QLabel* lblSourceColor;
    QComboBox* cboSourceColor;
    QGroupBox* frmFramework;
    QRadioButton* optMonitorAll;
    QRadioButton* optSymbols;
    QGroupBox* frmSymbols;
    std::array<QLineEdit*, 10> txtSymbol;
    QGroupBox* Frame5;
    QCheckBox* chkStartup;
    QLabel* Label1;
    QLineEdit* txtMonitorTime;
    QLabel* Label2;
    QLabel* Label4;
    QLineEdit* txtNewsCacheSize;
    QLabel* Label3;
    QGroupBox* Frame3;
    QRadioButton* optVisible;
    QRadioButton* opHidden;
    QCheckBox* chkMakeVisible;
    QLabel* lblMonitor;
    QComboBox* cboMonitor;
    QGroupBox* frmProxy;
    QCheckBox* chkUseProxy;
    QLabel* Label5;
    QLineEdit* txtProxyAddress;
    QLabel* Label6;
    QLineEdit* txtProxyPort;
    PreferencesDialog* frmPreferences;
    QPushButton* cmdPreferences;
    // Beside the source list: the user's own feeds.
    QPushButton* cmdAddFeed;
    QPushButton* cmdRemoveFeed;
    QPushButton* cmdImportFeeds;
    QPushButton* cmdExportFeeds;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;

  public slots:
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdAddFeed_Click();
    void cmdRemoveFeed_Click();
    // Ask for a file, then import or export the own feeds as OPML.
    void cmdImportFeeds_Click();
    void cmdExportFeeds_Click();
    void ImportFeedsFrom(const QString& path);
    // Opens Add feed with a link dropped on the strip, added as if dropped on the dialog.
    void AddFeedFrom(const QString& link);
    void ExportFeedsTo(const QString& path);
    // A source read with others stopped by itself (its layout changed): no longer ticked here;
    // when it is the chosen one, the next ticked source is chosen instead.
    void UntickSource(const QByteArray& id);
    // Exit, the close box and Escape: asks first when there are changes.
    void reject() override;

  signals:
    // A save changed the source, its symbols or the store size: the strip must start over
    // (resized first when a cache size is given) and a news cycle follow at once.
    void NewsRestartRequested(std::optional<qint16> cache);
    // The settings were saved; the strip follows the monitor chosen now.
    void Saved();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildSourceFrame();
    void buildFrameworkFrame();
    void buildOptionsFrame();
    void buildTickerFrame();
    void buildProxyFrame();
    void buildButtons();
    void setTabOrderChain();
    void optNews_Click(int index);
    void chkNews_Click(int index);
    void showTicks();
    void showMark(const QByteArray& id);
    QByteArray chosenId() const;
    void chkUseProxy_Click();
    void FillMonitors();
    void UnloadSourceOptions();
    void fillSourceOptions();
    void refreshSourceOptions();
    void checkSource(const QByteArray& id);
    bool storeOwnFeeds(const QList<NewsSource>& before);
    QString addFeedProblem(const FeedEntry& entry, QList<FeedLink>* offered);
    void addFeed(const QString& link);
    // A file the user chooses to export to or import from; empty when none is chosen.
    QString chooseFile(bool save);
    QRadioButton* addSourceOption();
    SetupEntries entries() const;
    QMessageBox::StandardButton ask(const QString& text, QMessageBox::StandardButtons buttons);

    Settings& settings_;
    SetupRequests requests_;
    QVBoxLayout* sourceLayout_ = nullptr;
    // The source buttons sit in rows of their own, so they are exclusive as a group.
    QButtonGroup* sourceGroup_ = nullptr;
    bool filled_ = false;
    // The ids of the ticked sources in the order they are read: the chosen one first, then those
    // ticked before, then those ticked since, in the order of their ticks.
    QList<QByteArray> ticked_;
    // The sources' labels and colours as edited, kept with the preferences at Save.
    SourceMarks marks_;
};
