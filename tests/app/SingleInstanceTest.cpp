#include "app/Settings.h"
#include "platform/SingleInstance.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

// The real program, in a private home; the second start must leave everything as it was.
TEST(SingleInstanceTest, SecondStartReportsAndTouchesNothing)
{
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ZARVANE_BINARY, {"first"});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(WaitFor([] { return SingleInstance::IsRunning(); }));
    const QString storePath = RegistryStore::DefaultPath();

    // Let the first instance save once so there is something to compare.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const Snapshot saved = Values(storePath);
    ASSERT_TRUE(saved.count("Flags"));
    {
        Settings s;
        LoadSettings(s);
        EXPECT_EQ(s.DistributionCode, "FIRST     ");
    }

    first.start(ZARVANE_BINARY, {"first"});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(WaitFor([] { return SingleInstance::IsRunning(); }));
    const Snapshot before = Values(storePath);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(ZARVANE_BINARY, {"second"});
    ASSERT_TRUE(second.waitForStarted(30000));
    QByteArray reported;
    ASSERT_TRUE(WaitFor([&] {
        second.waitForReadyRead(10);
        reported += second.readAllStandardError();
        return reported.contains("Zarvane is already running") || second.state() != QProcess::Running;
    }));
    EXPECT_TRUE(reported.contains("Zarvane is already running")) << reported.constData();
    // Dismissing the box ends the second instance; here the signal stands in for the OK button.
    if (second.state() == QProcess::Running)
        ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(Values(storePath), before);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_FALSE(SingleInstance::IsRunning());

    qputenv("XDG_CONFIG_HOME", previousConfig);
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

} // namespace
