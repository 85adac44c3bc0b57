#include "app/frmMain.h"

#include "app/FirstFrame.h"
#include "app/PreviewStrip.h"
#include "app/StripDelivery.h"
#include "app/TestHooks.h"

#include "core/CommonRoutines.h"
#include "core/HeadlineHistory.h"
#include "core/Settings.h"
#include "news/HeadlineToolTip.h"
#include "news/frmGetNews.h"
#include "platform/DesktopNotifier.h"
#include "platform/LinkOpener.h"
#include "platform/MessageBox.h"
#include "setup/frmSetup.h"
#include "shell/frmHistory.h"
#include "shell/frmSplash.h"
#include "shell/frmSysTray.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"
#include "update/UpdateMessages.h"
#include "update/UpdateStep.h"

#include <QCoreApplication>
#include <quessel/Timer.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>

#include <cstdio>

Q_LOGGING_CATEGORY(lcApp, "zarvane.app", QtWarningMsg)

namespace {
QString Downloading()
{
    return QCoreApplication::translate("frmMain", "Downloading from internet");
}

QString Waiting()
{
    return QCoreApplication::translate("frmMain", "Waiting for internet connection");
}
} // namespace

frmMain::frmMain(Settings& settings, QObject* parent) : QObject(parent), settings_(settings) {}

frmMain::~frmMain()
{
    Form_Unload();
}

void frmMain::Form_Load()
{
    LoadSettings(settings_);
    // Told once a start, on the terminal or in the session's log: a value written by another
    // hand that the program reads as its default instead.
    for (const QString& problem : std::as_const(settings_.StoreProblems))
        std::fprintf(stderr, "%s\n",
                     qPrintable(tr("%1: the stored settings: %2; the default is used instead")
                                    .arg(QLatin1String(kProgramName), problem)));

    ticker_ = std::make_unique<frmTicker>(settings_);
    ticker_->Ticker1().setCache(settings_.NewsCacheSize);
    connect(ticker_.get(), &frmTicker::ExitRequested, this, &frmMain::ExitRequested);
    connect(ticker_.get(), &frmTicker::SettingsRequested, this, &frmMain::ShowSetup);
    connect(ticker_.get(), &frmTicker::HistoryRequested, this, &frmMain::ShowHistory);
    history_ = std::make_unique<HeadlineHistory>();
    history_->Load();
    // After the drop has ended: the dialog runs a loop of its own.
    connect(
        ticker_.get(), &frmTicker::FeedLinkDropped, this,
        [this](const QString& link) {
            ShowSetup();
            setup_->AddFeedFrom(link);
        },
        Qt::QueuedConnection);

    // A tiling desktop would give the splash a whole workspace for its ten seconds.
    if (!ticker_->TilesLooseWindows())
        frmSplash::Display();
    sysTray_ = std::make_unique<frmSysTray>(*ticker_);

    getNews_ = std::make_unique<frmGetNews>(settings_);
    update_ = std::make_unique<UpdateStep>(*getNews_, settings_);
    updateMessages_ = std::make_unique<UpdateMessages>(*update_);
    connect(getNews_.get(), &frmGetNews::MessageRequested, this,
            [](const QString& text) { ShowMessage(QMessageBox::NoIcon, text); });
    connect(getNews_.get(), &frmGetNews::LayoutChanged, this, &frmMain::LayoutChanged);
    // One of several sources stopped alone: the schedule goes on with the others.
    connect(getNews_.get(), &frmGetNews::SourceLayoutChanged, this, [this](const QByteArray& id) {
        ShowSetup();
        setup_->UntickSource(id);
    });
    connect(getNews_.get(), &frmGetNews::NewsTransferEnded, this, &frmMain::NewsTransferEnded);
    sysTray_->SetStatus(DownloadStatus());
    connect(getNews_.get(), &frmGetNews::HeadlineFound, ticker_.get(),
            [this](const FoundHeadline& headline) {
                ShowHeadline(ticker_->Ticker1(), headline, [this] {
                    if (!ticker_->isVisible())
                        ticker_->ShowTicker();
                });
                RememberHeadline(*history_, headline);
                if (historyWindow_)
                    historyWindow_->RefreshSoon();
            });
    links_ = std::make_unique<LinkOpener>();
    connect(links_.get(), &LinkOpener::Failed, this,
            [](const QString& text) { ShowMessage(QMessageBox::Information, text); });
    notifier_ = DesktopNotifier::Create();
    connect(notifier_.get(), &DesktopNotifier::Failed, this,
            [](const QString& reason) { qCWarning(lcApp) << "no notification:" << reason; });
    connect(getNews_.get(), &frmGetNews::WatchedHeadline, notifier_.get(),
            [this](const QString& headline, const QString& source, const QString& link, int more) {
                notifier_->Notify(headline, WatchedNotice(source, more), link);
            });

    Timer = TimerClass::Timer::create();
    Timer->setEnabled(false);
    Timer->setInterval(5000);
    connect(Timer.get(), &TimerClass::Timer::Tick, this, &frmMain::Timer_Tick);

    TimerUpdate = TimerClass::Timer::create();
    connect(TimerUpdate.get(), &TimerClass::Timer::Tick, this, &frmMain::TimerUpdate_Tick);

    // The connection test's first answers come from the interfaces alone.
    new FirstFrame(ticker_->Ticker1(), UseNetworkService, this);
    if (IsOnline()) {
        ticker_->Ticker1().setCaption(Downloading());
        StartUpdateStep();
    } else {
        ticker_->Ticker1().setCaption(Waiting());
        TimerBox = TimerClass::Timer::create();
        connect(TimerBox.get(), &TimerClass::Timer::Tick, this, &frmMain::TimerBox_Tick);
        TimerBox->setInterval(settings_.MonitorMinutes * minuteMs_);
        TimerBox->setEnabled(true);
    }
}

void frmMain::StartUpdateStep()
{
    TimerUpdate->setEnabled(true);
    TimerUpdate->setInterval(500);
    update_->ProcessUpdate();
}

void frmMain::TimerBox_Tick()
{
    if (!IsOnline())
        return;
    ticker_->Ticker1().ResetText();
    ticker_->Ticker1().setCaption(Downloading());
    TimerBox->setEnabled(false);
    StartUpdateStep();
}

void frmMain::TimerUpdate_Tick()
{
    // The update step's end is polled, not signalled: the news timer starts at the first poll
    // after it is done, and a further round runs at the next poll, so the 500 ms steps are part
    // of what the schedule is seen to do (when the first cycle comes, how often the update
    // server is asked).
    if (getNews_->UpdateDone) {
        Timer->setEnabled(true);
        TimerUpdate->setEnabled(false);
    }
    // ProcessUpdate clears the flag itself and may set it again for a further round, so it is
    // not cleared here.
    if (getNews_->ProcessMeAgain)
        update_->ProcessUpdate();
}

void frmMain::Timer_Tick()
{
    Timer->setInterval(settings_.MonitorMinutes * minuteMs_);
    getNews_->ProcessWeb();
    // After the cycle, not for each headline: one write of the store however many came.
    history_->Save();
}

void frmMain::LayoutChanged()
{
    Timer->setInterval(0);
    ShowSetup();
}

void frmMain::NewsTransferEnded(const QString& failure)
{
    if (failure.isEmpty()) {
        lastDownload_ = QDateTime::currentDateTime();
        lastFailure_.clear();
    } else {
        lastFailure_ = failure;
    }
    if (sysTray_)
        sysTray_->SetStatus(DownloadStatus());
}

QString frmMain::DownloadStatus() const
{
    QString status = lastDownload_.isValid()
                         ? QCoreApplication::translate("frmMain", "Last download: %1")
                               .arg(lastDownload_.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                         : QCoreApplication::translate("frmMain", "No headlines downloaded yet");
    if (!lastFailure_.isEmpty())
        status += QLatin1Char('\n') + lastFailure_;
    return status;
}

QByteArray frmMain::Answer(const QByteArray& request)
{
    if (const std::optional<QByteArray> answer = TestHooks::Answer(request))
        return *answer;
    if (request == "status")
        return DownloadStatus().replace(QLatin1Char('\n'), QLatin1Char('\t')).toUtf8();
    if (request != "show")
        return "unknown request";
    if (!ticker_ || ticker_->isVisible())
        return "visible";
    ticker_->ShowTicker();
    ticker_->activateWindow();
    return "shown";
}

void frmMain::ShowSetup()
{
    if (!setup_) {
        const SetupRequests requests{
            [this](const NewsSource& source, const QByteArray& symbol) {
                return getNews_->CheckSymbols(source, symbol);
            },
            [this](const QByteArray& address, QList<FeedLink>* offered) {
                return getNews_->CheckFeed(address, offered);
            },
            [this] { return std::make_unique<PreviewStrip>(ticker_->Stored()); },
        };
        setup_ = new frmSetup(settings_, requests);
        setup_->setAttribute(Qt::WA_DeleteOnClose);
        connect(setup_, &frmSetup::NewsRestartRequested, this, [this](std::optional<qint16> cache) {
            StartStripOver(ticker_->Ticker1(), cache);
            getNews_->ForgetNews();
            // A cycle with the new settings follows at once.
            Timer->setInterval(1000);
        });
        connect(setup_, &frmSetup::Saved, ticker_.get(), &frmTicker::FollowMonitor);
        connect(setup_, &frmSetup::Saved, ticker_.get(), &frmTicker::ApplyPreferences);
        connect(setup_, &frmSetup::Saved, getNews_.get(), &frmGetNews::ResumeGoneSource);
    }
    setup_->show();
    setup_->raise();
    setup_->activateWindow();
}

void frmMain::ShowHistory()
{
    if (!historyWindow_) {
        historyWindow_ = new frmHistory(*history_);
        historyWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

void frmMain::UnloadForms()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    if (getNews_)
        getNews_->Unload();
    if (sysTray_)
        sysTray_->Tray1().Show(false);
    Form_Unload();
}

void frmMain::Form_Unload()
{
    // Nothing may stop the shutdown from here on.
    try {
        if (history_)
            history_->Save();
        for (auto* timer : {&Timer, &TimerBox, &TimerUpdate}) {
            if (*timer) {
                (*timer)->setEnabled(false);
                timer->reset();
            }
        }
    } catch (...) {
    }
}
