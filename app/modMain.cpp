#include "app/modMain.h"

#include "Version.h"
#include "app/ShowError.h"
#include "app/ShutdownSignals.h"
#include "platform/SingleInstance.h"

#include <QWidget>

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
        const ProgramError internal(51, QString::fromLatin1(kProgramName), QString::fromLocal8Bit(error.what()));
        ShowError(QString(), &internal);
    } catch (...) {
        const ProgramError internal(51, QString::fromLatin1(kProgramName), QStringLiteral("Unexpected failure"));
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

bool ExitApplication(Settings& settings)
{
    try {
        setClosing(true);
        SaveSettings(settings);
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::quit();
    } catch (const ProgramError& error) {
        ShowError(QString(), &error);
    }
    return false;
}

int RunProgram(ZarvaneApplication& app)
{
    const QByteArray code = DistributionCodeFromCommandLine(app.arguments().mid(1));
    SingleInstance instance;
    if (!instance.TryLock()) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Zarvane is already running"));
        return 0;
    }
    Settings settings;
    settings.DistributionCode = code;
    try {
        LoadSettings(settings);
    } catch (const ProgramError& error) {
        ShowError(QString(), &error);
        return 1;
    }

    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::Terminate, [&settings] { ExitApplication(settings); });
    // The session manager may end the process after this request: save while we still can.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&settings] {
        if (!Closing())
            ExitApplication(settings);
    });
    return app.exec();
}
