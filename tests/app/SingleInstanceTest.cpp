#include "platform/SingleInstance.h"
#include "core/Settings.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "Version.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QByteArray kSection = "Software\\Orvenix\\Zarvane\\";

using Snapshot = std::map<QByteArray, QByteArray>;

Snapshot Values(const QString& storePath)
{
    RegistryStore store(storePath);
    Snapshot values;
    for (const QByteArray& name : store.ValueNames(HKEY_CURRENT_USER, kSection))
        values[name] = store.Read(HKEY_CURRENT_USER, kSection, name)->Data;
    return values;
}

bool WaitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

struct Outcome
{
    int status = -1;
    QByteArray out, err;
};

// The real program in a private home: its config and runtime folders, offscreen.
class ProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        config = home.path() + "/config";
        const QString runtime = home.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", previousConfig);
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    void Start(QProcess& process, const QString& commandLine)
    {
        process.setProcessEnvironment(env);
        process.start(ZARVANE_BINARY, {commandLine});
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    // The program's messages also go to stderr: waits for one to appear.
    static QByteArray WaitForMessage(QProcess& process, const QByteArray& text)
    {
        QByteArray seen;
        WaitFor([&] {
            process.waitForReadyRead(10);
            seen += process.readAllStandardError();
            return seen.contains(text) || process.state() != QProcess::Running;
        });
        return seen;
    }

    // A message box stays until it is dismissed; here the signal stands in for its OK button.
    static void Dismiss(QProcess& process)
    {
        if (process.state() == QProcess::Running)
            ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(30000));
    }

    Outcome Launch(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment without = env;
        without.remove("DISPLAY");
        without.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(without);
        process.start(program, arguments);
        process.closeWriteChannel();
        Outcome outcome;
        if (!process.waitForFinished(30000))
            return outcome;
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    static void Terminate(QProcess& process)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    QTemporaryDir home;
    QString config;
    QProcessEnvironment env;
    QByteArray previousConfig, previousRuntime;
};

TEST_F(ProgramTest, SignalSavesAndSecondStartTouchesNothing)
{
    QProcess first;
    Start(first, "first");
    ASSERT_TRUE(WaitFor([] { return SingleInstance::IsRunning(); }));
    Terminate(first);
    const QString storePath = RegistryStore::DefaultPath();
    const Snapshot saved = Values(storePath);
    ASSERT_TRUE(saved.count("Flags"));
    {
        Settings s;
        LoadSettings(s);
        EXPECT_EQ(s.DistributionCode, "FIRST     ");
    }

    Start(first, "first");
    ASSERT_TRUE(WaitFor([] { return SingleInstance::IsRunning(); }));
    const Snapshot before = Values(storePath);

    QProcess second;
    Start(second, "second");
    const QByteArray reported = WaitForMessage(second, "Zarvane is already running");
    EXPECT_TRUE(reported.contains("Zarvane is already running")) << reported.constData();
    Dismiss(second);
    EXPECT_EQ(Values(storePath), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    Terminate(first);
    EXPECT_FALSE(SingleInstance::IsRunning());
}

TEST_F(ProgramTest, OptionsAreAnsweredBeforeAnythingStarts)
{
    struct Case
    {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "usage: zarvane [CODE]\n", ""},
        {{"-h"}, 0, "usage: zarvane [CODE]\n", ""},
        {{"--version"}, 0, "zarvane " ZARVANE_VERSION "\n", ""},
        {{"-v"}, 0, "zarvane " ZARVANE_VERSION "\n", ""},
        {{"--status"}, 3, "Zarvane is not running.\n", ""},
        {{"--bogus"}, 2, "", "zarvane: Unknown option 'bogus'.\nTry 'zarvane --help'.\n"},
        {{"--help", "ACME"}, 2, "", "Try 'zarvane --help'."},
        {{"--help", "--version"}, 2, "", "Try 'zarvane --help'."},
    };
    for (const Case& c : cases) {
        const QString what = c.arguments.join(' ');
        const Outcome outcome = Launch(ZARVANE_BINARY, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << what.toStdString();
        EXPECT_TRUE(outcome.out.startsWith(c.out))
            << what.toStdString() << ": " << outcome.out.constData();
        EXPECT_TRUE(outcome.err.contains(c.err))
            << what.toStdString() << ": " << outcome.err.constData();
        if (!*c.out) {
            EXPECT_TRUE(outcome.out.isEmpty()) << what.toStdString();
        }
    }
    // Nothing was started, so nothing was stored: a first run still takes its code.
    EXPECT_FALSE(QFile::exists(RegistryStore::DefaultPath()));

    const struct
    {
        QStringList arguments;
        int status;
        const char* out;
    } tool[] = {
        {{"--version"}, 0, "zarvane-settings " ZARVANE_VERSION "\n"},
        {{"--help"}, 0, "usage: zarvane-settings"},
        {{"--nope"}, 2, ""},
        {{"path"}, 0, ""},
    };
    for (const auto& c : tool) {
        const Outcome outcome = Launch(ZARVANE_SETTINGS_BINARY, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.out.startsWith(c.out)) << outcome.out.constData();
    }
}

// The options, the settings tool and the numbered errors they report speak the session's
// language, as the program's windows do.
TEST_F(ProgramTest, OptionsAndTheToolSpeakTheSessionsLanguage)
{
    env.insert("LANG", "de_DE.UTF-8");
    for (const char* overriding : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(overriding);
    const QString tool = ZARVANE_SETTINGS_BINARY;
    const struct
    {
        QString program;
        QStringList arguments;
        int status;
        const char* shown; // on stdout or stderr
    } cases[] = {
        {ZARVANE_BINARY, {"--help"}, 0, "Aufruf: zarvane [CODE]\n"},
        {ZARVANE_BINARY, {"--status"}, 3, "Zarvane läuft nicht.\n"},
        {ZARVANE_BINARY, {"--bogus"}, 2, "Siehe 'zarvane --help'.\n"},
        {tool, {"--help"}, 0, "Aufruf: zarvane-settings"},
        {tool, {"bogus"}, 2, "Aufruf: zarvane-settings"},
        {tool, {"get", "Nothing"}, 1, "zarvane-settings: kein Wert Nothing\n"},
        {tool,
         {"set", "Flags",
          "1"
          "00"
          "00" +
              QString(45, '1')},
         1,
         "zarvane-settings: Flags-Positionen 2-3 (Minuten zwischen zwei Nachrichtenabrufen) "
         "enthalten eine Zahl von 01 bis 99, nicht „00“, nichts wurde geschrieben\n"},
        {tool, {"set", "UseProxy", "ja"}, 1, "UseProxy ist True oder False"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Launch(c.program, c.arguments);
        const QString what = c.program.section('/', -1) + ' ' + c.arguments.join(' ');
        EXPECT_EQ(outcome.status, c.status) << what.toStdString();
        EXPECT_TRUE(
            QString::fromUtf8(outcome.out + outcome.err).contains(QString::fromUtf8(c.shown)))
            << what.toStdString() << ": " << (outcome.out + outcome.err).constData();
    }

    // A numbered error: the store cannot be used.
    QDir().mkpath(QFileInfo(RegistryStore::DefaultPath()).path());
    QFile store(RegistryStore::DefaultPath());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(4096, 'x'));
    store.close();
    const Outcome damaged = Launch(tool, {"list"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(QString::fromUtf8(damaged.err)
                    .contains("kann nicht verwendet werden: er ist kein Einstellungsspeicher"))
        << damaged.err.constData();
}

TEST_F(ProgramTest, StatusAsksTheRunningProgram)
{
    QProcess program;
    Start(program, "");
    ASSERT_TRUE(WaitFor([] { return SingleInstance::IsRunning(); }));
    Outcome status;
    // The socket comes up with the start sequence, just after the lock.
    ASSERT_TRUE(WaitFor([&] {
        return (status = Launch(ZARVANE_BINARY, {"--status"})).status == 0;
    })) << status.out.constData()
        << status.err.constData();
    const QList<QByteArray> lines = status.out.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Zarvane is running.");
    EXPECT_TRUE(lines[1].startsWith("No headlines downloaded yet") ||
                lines[1].startsWith("Last download: "))
        << status.out.constData();
    Terminate(program);
    EXPECT_EQ(Launch(ZARVANE_BINARY, {"--status"}).status, 3);
}

TEST_F(ProgramTest, UnusableStoreIsNamedAndLeftAlone)
{
    const QString storePath = RegistryStore::DefaultPath();
    QDir().mkpath(QFileInfo(storePath).absolutePath());
    QFile file(storePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray garbage(8192, '\x5a');
    file.write(garbage);
    file.close();

    QProcess program;
    Start(program, "");
    const QByteArray reported = WaitForMessage(program, storePath.toLocal8Bit());
    EXPECT_TRUE(reported.contains(storePath.toLocal8Bit())) << reported.constData();
    Dismiss(program);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    EXPECT_FALSE(QFile::exists(storePath + "-wal"));
}

// A store cut short once read as a first run and got the defaults written over it.
TEST_F(ProgramTest, DamagedStoreIsNotTakenForAFirstRun)
{
    QProcess program;
    Start(program, "acme");
    const QString storePath = RegistryStore::DefaultPath();
    // The store is opened after the program handles SIGTERM: a signal before that would end it
    // before it had a store to damage.
    ASSERT_TRUE(WaitFor([&] { return SingleInstance::IsRunning() && QFile::exists(storePath); }));
    Terminate(program);
    QFile file(storePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray damaged = file.readAll();
    file.close();
    damaged.chop(1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    Start(program, "");
    const QByteArray reported = WaitForMessage(program, "damaged");
    EXPECT_TRUE(reported.contains(storePath.toLocal8Bit()) && reported.contains("damaged"))
        << reported.constData();
    Dismiss(program);
    EXPECT_NE(program.exitCode(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

} // namespace
