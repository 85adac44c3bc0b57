#include "app/modMain.h"

#include "Version.h"
#include "app/ShutdownSignals.h"
#include "app/TestHooks.h"
#include "app/frmMain.h"
#include "core/Closing.h"
#include "core/Translations.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageBox.h"
#include "platform/NestedLoop.h"
#include "platform/SingleInstance.h"
#include "platform/WaitCursor.h"
#include "shell/frmTicker.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

ZarvaneApplication::ZarvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QString::fromLatin1(kProgramName));
    setApplicationVersion(QStringLiteral(ZARVANE_VERSION));
    setQuitOnLastWindowClosed(false);
}

bool ZarvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramError& error) {
        ShowError(QString(), &error);
    } catch (const std::exception& error) {
        const ProgramError internal(51, QString::fromLatin1(kProgramName),
                                    QString::fromLocal8Bit(error.what()));
        ShowError(QString(), &internal);
    } catch (...) {
        const ProgramError internal(51, QString::fromLatin1(kProgramName),
                                    QCoreApplication::translate("modMain", "Unexpected failure"));
        ShowError(QString(), &internal);
    }
    return false;
}

QByteArray DistributionCodeFromCommandLine(const QStringList& arguments)
{
    QByteArray code = arguments.join(QLatin1Char(' ')).toLocal8Bit().trimmed().toUpper();
    if (code.isEmpty())
        code = "100";
    return code.leftJustified(10, ' ', true);
}

bool ExitApplication(Settings& settings, frmMain& main)
{
    try {
        if (main.Ticker())
            main.Ticker()->RemoveAppBar();
        setClosing(true);
        const WaitCursor busy;
        SaveSettings(settings);
        main.UnloadForms();
        QCoreApplication::quit();
    } catch (const ProgramError& error) {
        setClosing(false);
        ShowError(QString(), &error);
    }
    return false;
}

void EndSession(Settings& settings, frmMain& main)
{
    if (Closing())
        return;
    setClosing(true);
    int status = EXIT_SUCCESS;
    const auto report = [&status](const char* what, const ProgramError& error) {
        std::fprintf(stderr, "%s: %s: %s (%d)\n", kProgramName, what, qPrintable(error.Description),
                     error.Number);
        status = EXIT_FAILURE;
    };
    try {
        if (main.Ticker())
            main.Ticker()->RemoveAppBar();
    } catch (const ProgramError& error) {
        report("the strip's band was not withdrawn", error);
    }
    try {
        SaveSettings(settings);
    } catch (const ProgramError& error) {
        report("the settings were not saved", error);
    }
    main.UnloadForms();
    QCoreApplication::exit(status);
}

int RunProgram(ZarvaneApplication& app, const QStringList& arguments)
{
    InstallTranslations();
    const QByteArray code = DistributionCodeFromCommandLine(arguments);
    SingleInstance instance;
    switch (instance.TryLock()) {
    case SingleInstance::Lock::Taken:
        break;
    case SingleInstance::Lock::HeldByOther:
        // A hidden strip may have no other way back (no tray): the running copy shows it.
        if (InstanceChannel::Ask(SingleInstance::SocketPath(), "show") != "shown")
            ShowMessage(QMessageBox::Information,
                        QCoreApplication::translate("modMain", "%1 is already running")
                            .arg(QLatin1String(kProgramName)));
        return 0;
    case SingleInstance::Lock::Unavailable:
        ShowMessage(
            QMessageBox::Critical,
            QCoreApplication::translate("modMain", "%1 cannot open its single-instance lock: %2")
                .arg(QLatin1String(kProgramName), instance.Problem()));
        return 1;
    }
    // Caught as soon as this is the running copy: a signal that comes while the program starts
    // waits for the first event loop, which runs once the strip exists, and ends it by the
    // orderly shutdown instead of killing it half-started.
    ShutdownSignals shutdown;
    Settings settings;
    settings.DistributionCode = code;
    frmMain main(settings);
    TestHooks::ApplyClock(main);
    InstanceChannel channel([&main](const QByteArray& request) { return main.Answer(request); });
    channel.Listen(SingleInstance::SocketPath());
    // Every shutdown waits until no nested loop (a box, a menu, a transfer) runs: the handler
    // around such a loop goes on using what the shutdown releases.
    const auto exit = [&settings, &main] {
        // Before the windows exist nothing was loaded that a save could keep: end as the
        // signal itself would.
        if (!main.Ticker())
            std::_Exit(EXIT_FAILURE);
        NestedLoop::RunOutside([&settings, &main] { EndSession(settings, main); });
    };
    QObject::connect(&shutdown, &ShutdownSignals::Terminate, &main, exit);
    // Before the start too: the strip is up while the start waits for the update file, and a
    // close from the window manager then must not find nobody listening.
    QObject::connect(&main, &frmMain::ExitRequested, &main, [&settings, &main] {
        NestedLoop::RunOutside([&settings, &main] {
            if (!Closing())
                ExitApplication(settings, main);
        });
    });
    try {
        main.Form_Load();
    } catch (const ProgramError& error) {
        ShowError(QString(), &error);
        // Without its settings the program has nothing to show: a store it cannot read is left
        // as it is.
        if (!main.Ticker())
            return 1;
    }
    if (Closing())
        return 0;

    // The session manager may end the process after this request: save while we still can.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main, exit);
    return app.exec();
}
