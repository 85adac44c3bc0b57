#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

struct Settings;
class frmTicker;
class frmGetNews;
class frmSysTray;
class frmSetup;
class frmHistory;
class HeadlineHistory;
class UpdateStep;
class DesktopNotifier;
class LinkOpener;
class UpdateMessages;
namespace TimerClass {
class Timer;
}

// The hidden start object: it loads the windows, owns the schedule of the update step and the
// news cycles, and is the last thing unloaded at shutdown.
class frmMain : public QObject
{
    Q_OBJECT

  public:
    explicit frmMain(Settings& settings, QObject* parent = nullptr);
    ~frmMain() override;

    // The start sequence from the settings load on (the command line and the single-instance
    // rule come before it).
    void Form_Load();
    // Closes every window, cancels the transfers and stops the timers; the forms themselves go
    // when the event loop has ended.
    void UnloadForms();
    // Stops and releases the timers; nothing here may fail the shutdown.
    void Form_Unload();

    // Milliseconds in one of the settings' minutes; tests shorten it.
    void setMinuteMs(int ms) { minuteMs_ = ms; }

    frmTicker* Ticker() const { return ticker_.get(); }
    frmGetNews* GetNews() const { return getNews_.get(); }
    UpdateStep* Update() const { return update_.get(); }
    TimerClass::Timer* NewsTimer() const { return Timer.get(); }
    TimerClass::Timer* UpdatePollTimer() const { return TimerUpdate.get(); }
    TimerClass::Timer* ConnectionWatchTimer() const { return TimerBox.get(); }

    // Opens the settings dialog, creating it when it is not open.
    void ShowSetup();
    // Opens the window of recent headlines, or brings it up when it is open.
    void ShowHistory();

    // A request of a later start over the single-instance socket: "show" brings a hidden strip
    // up ("shown"; "visible" when it was shown already), "status" gives DownloadStatus().
    QByteArray Answer(const QByteArray& request);
    // The news downloads' state: when the last page came and, when a failure followed it, what
    // failed; one line each.
    QString DownloadStatus() const;

  signals:
    // The user or the desktop asked to end the program.
    void ExitRequested();

  private:
    void Timer_Tick();
    void TimerBox_Tick();
    void TimerUpdate_Tick();
    void StartUpdateStep();
    void LayoutChanged();
    void NewsTransferEnded(const QString& failure);

    Settings& settings_;
    int minuteMs_ = 60000;
    std::unique_ptr<frmTicker> ticker_;
    std::unique_ptr<frmGetNews> getNews_;
    std::unique_ptr<UpdateStep> update_;
    std::unique_ptr<UpdateMessages> updateMessages_;
    std::unique_ptr<frmSysTray> sysTray_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<LinkOpener> links_;
    QPointer<frmSetup> setup_;
    std::unique_ptr<HeadlineHistory> history_;
    QPointer<frmHistory> historyWindow_;
    std::shared_ptr<TimerClass::Timer> Timer;
    std::shared_ptr<TimerClass::Timer> TimerBox;
    std::shared_ptr<TimerClass::Timer> TimerUpdate;
    QDateTime lastDownload_;
    QString lastFailure_;
};
