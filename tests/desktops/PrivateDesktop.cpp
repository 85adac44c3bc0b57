#include "PrivateDesktop.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <signal.h>
#include <sys/prctl.h>

using namespace std::chrono_literals;

PrivateDesktop::PrivateDesktop()
{
    QDir(dir_.path()).mkpath("home/.config");
    QDir(dir_.path()).mkpath("runtime");
    QFile::setPermissions(dir_.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("HOME", Home());
    env_.insert("XDG_CONFIG_HOME", Home() + "/.config");
    env_.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
    env_.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "SESSION_MANAGER"})
        env_.remove(name);
}

PrivateDesktop::~PrivateDesktop()
{
    // The last started first: panels before their window manager, the X server last.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        Stop(it->get());
}

QString PrivateDesktop::Home() const
{
    return dir_.filePath("home");
}

void PrivateDesktop::Write(const QString& pathInHome, const QByteArray& content)
{
    const QString path = Home() + '/' + pathInHome;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

QProcess* PrivateDesktop::Spawn(const QString& program, const QStringList& arguments,
                                bool readOutput)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    // Chatty programs write to a file, so no pipe fills while the test is busy elsewhere.
    const QString log = dir_.filePath(QString("%1-%2.log").arg(program).arg(processes_.size()));
    process->setObjectName(log);
    process->setStandardErrorFile(log);
    if (!readOutput)
        process->setStandardOutputFile(log, QIODevice::Append);
    // A test killed at its time-out takes its desktop with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(program, arguments);
    if (!process->waitForStarted(10000))
        return nullptr;
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

QString PrivateDesktop::StartX()
{
    // Xvfb picks a free display itself and writes its number to standard output. Without
    // -noreset the server resets when its last client leaves (the probe below), and a window
    // manager that connects meanwhile is turned away.
    QProcess* xvfb = Spawn(
        "Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
        true);
    if (!xvfb)
        return "Xvfb did not start";
    QByteArray number;
    Desktop::WaitFor(
        [&] {
            number += xvfb->readAllStandardOutput();
            return number.contains('\n');
        },
        20s);
    if (!number.contains('\n'))
        return "Xvfb reported no display:\n" + Log();
    display_ = ':' + QString::fromLatin1(number.trimmed());
    env_.insert("DISPLAY", display_);
    qputenv("DISPLAY", display_.toLatin1());
    if (!Desktop::WaitFor([] { return !Desktop::Run("xdpyinfo", {}).isEmpty(); }, 20s))
        return "the X server on " + display_ + " does not answer";
    return {};
}

QString PrivateDesktop::StartBus()
{
    QProcess* bus = Spawn("dbus-daemon", {"--session", "--nofork", "--print-address"}, true);
    if (!bus)
        return "dbus-daemon did not start";
    QByteArray address;
    Desktop::WaitFor(
        [&] {
            address += bus->readAllStandardOutput();
            return address.contains('\n');
        },
        20s);
    if (!address.contains('\n'))
        return "dbus-daemon gave no address";
    bus_ = QString::fromLatin1(address.trimmed());
    env_.insert("DBUS_SESSION_BUS_ADDRESS", bus_);
    return {};
}

QProcess* PrivateDesktop::Start(const QString& program, const QStringList& arguments)
{
    return Spawn(program, arguments, false);
}

void PrivateDesktop::Stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

QString PrivateDesktop::Log() const
{
    QString log;
    for (const auto& process : processes_) {
        QFile file(process->objectName());
        file.open(QIODevice::ReadOnly);
        const QString state =
            process->state() == QProcess::NotRunning
                ? QString(" (ended, %1 %2)")
                      .arg(process->exitStatus() == QProcess::CrashExit ? "signal" : "status")
                      .arg(process->exitCode())
                : QString(" (running)");
        log += "--- " + QFileInfo(file).fileName() + state + ":\n" +
               QString::fromLocal8Bit(file.readAll()).right(1500) + '\n';
    }
    return log;
}
