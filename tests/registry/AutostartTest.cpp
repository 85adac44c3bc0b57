#include "common/TempConfig.h"
#include "platform/AutostartEntry.h"
#include "platform/ProgramError.h"
#include "registry/cRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

cRegistry RunEntry(const QByteArray& name)
{
    cRegistry r;
    r.setClassKey(HKEY_CURRENT_USER);
    r.setSectionKey(kRunKey);
    r.setValueType(REG_SZ);
    r.setValueKey(name);
    return r;
}

// Reads an Exec line back into arguments by the Desktop Entry quoting rules.
QList<QByteArray> ExecArguments(const QByteArray& fileLine)
{
    QByteArray exec;
    for (int i = 0; i < fileLine.size(); ++i) // the string-value escapes first
        exec += fileLine[i] == '\\' && i + 1 < fileLine.size() ? fileLine[++i] : fileLine[i];
    QList<QByteArray> args;
    QByteArray current;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size())
            current += exec[++i];
        else if (c == '"')
            quoted = !quoted, any = true;
        else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            current += exec[++i];
        else if (c == ' ' && !quoted) {
            if (any || !current.isEmpty())
                args.append(current);
            current.clear();
            any = false;
        } else
            current += c;
    }
    if (any || !current.isEmpty())
        args.append(current);
    return args;
}

// The raw value of one key of the entry, before the string-value escapes are undone.
QByteArray ValueOf(const QString& path, const QByteArray& key)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

QByteArray Unescaped(const QByteArray& value)
{
    QByteArray out;
    for (int i = 0; i < value.size(); ++i)
        out += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
    return out;
}

// What openbox's XDG autostart runner, a real session starter, makes of the entries in the
// given config folder (and no others): its --list report, and with run=true it starts them.
QString SessionStarter(const QString& configHome, bool run)
{
    const QString starter = XDG_AUTOSTART_RUNNER;
    EXPECT_TRUE(QFileInfo(starter).isExecutable()) << "openbox's autostart runner is missing";
    QTemporaryDir noSystemEntries;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("XDG_CONFIG_DIRS", noSystemEntries.path());
    p.setProcessEnvironment(env);
    p.start(starter, run ? QStringList{} : QStringList{"--list"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST(AutostartTest, EntryRunsTheStoredCommandWhateverThePath)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    for (const QByteArray& program : {QByteArray("/opt/zarvane/bin/zarvane"),
                                      QByteArray("/home/a b/it's \"x\"/100% $HOME `id`\\z")}) {
        TempConfig config;
        const QByteArray command = '"' + program + "\"/";
        RunEntry("Zarvane").setValue(command);
        const QString path = config.path() + "/autostart/Zarvane.desktop";
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(ExecArguments(ValueOf(path, "Exec")), (QList<QByteArray>{program, "/"}));
        EXPECT_EQ(Unescaped(ValueOf(path, "TryExec")), program);
        EXPECT_EQ(ValueOf(path, "Icon"), "zarvane");
        EXPECT_EQ(ValueOf(path, "Comment"), "Starts Zarvane when you log on");
        EXPECT_EQ(RunEntry("Zarvane").Value(), command);
        if (!validator.isEmpty()) {
            QProcess check;
            check.start(validator, {path});
            ASSERT_TRUE(check.waitForFinished(30000));
            EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        }
    }
}

ino_t InodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Each start writes the entry; one that already reads right is left as it is, anything else
// is written again whole.
TEST(AutostartTest, AnEntryAlreadyRightIsNotWrittenAgain)
{
    TempConfig config;
    const QString path = config.path() + "/autostart/Zarvane.desktop";
    RunEntry("Zarvane").setValue("\"/usr/bin/zarvane\"/");
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray written = entry.readAll();
    entry.close();
    const ino_t first = InodeOf(path);
    ASSERT_NE(first, 0u);

    RunEntry("Zarvane").setValue("\"/usr/bin/zarvane\"/");
    EXPECT_EQ(InodeOf(path), first) << "the same entry was written again";

    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    RunEntry("Zarvane").setValue("\"/usr/bin/zarvane\"/");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), written) << "an entry changed by another hand was kept";
    entry.close();

    RunEntry("Zarvane").setValue("\"/opt/zarvane/zarvane\"/");
    EXPECT_EQ(RunEntry("Zarvane").Value(), "\"/opt/zarvane/zarvane\"/");
}

// A removed program leaves its entry in the user's home: the session must skip it, not run a
// command that is gone.
TEST(AutostartTest, SessionStartsTheEntryAndSkipsItOnceTheProgramIsGone)
{
    TempConfig config;
    QTemporaryDir bin;
    const QString program = bin.filePath("it's zarvane");
    const QString started = bin.filePath("started");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + started.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RunEntry("Zarvane").setValue('"' + program.toUtf8() + "\"/");

    EXPECT_TRUE(SessionStarter(config.path(), false).contains("[*] Zarvane"));
    SessionStarter(config.path(), true);
    QFile log(started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() > 0; }, 60000)) << "the entry never ran";
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "/\n");

    ASSERT_TRUE(QFile::remove(program));
    const QString report = SessionStarter(config.path(), false);
    EXPECT_TRUE(report.contains("[ ] Zarvane")) << report.toStdString();
    EXPECT_TRUE(report.contains("Excluded by: TryExec")) << report.toStdString();
}

TEST(AutostartTest, DeletingRemovesTheEntryAndAMissingOneRaises)
{
    TempConfig config;
    cRegistry entry = RunEntry("Zarvane");
    entry.setValue("\"/bin/zarvane\"/");
    EXPECT_TRUE(entry.DeleteValue());
    EXPECT_FALSE(QFile::exists(AutostartPath("Zarvane")));
    EXPECT_EQ(entry.Value(), "");
    EXPECT_THROW(entry.DeleteValue(), ProgramError);
}

TEST(AutostartTest, NamesThatLeaveTheFolderAreRefused)
{
    TempConfig config;
    for (const QByteArray& name :
         {QByteArray("../escape"), QByteArray("a/b"), QByteArray(".hidden")}) {
        EXPECT_THROW(RunEntry(name).setValue("\"/bin/x\"/"), ProgramError) << name.constData();
        EXPECT_FALSE(ReadAutostartEntry(name));
    }
}

} // namespace
