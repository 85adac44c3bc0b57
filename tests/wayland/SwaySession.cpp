#include "SwaySession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char* const Config = "output HEADLESS-1 resolution 1280x720\n"
                           "xwayland disable\n"
                           "default_border none\n";

QRect RectOf(const QJsonObject& object)
{
    const QJsonObject r = object.value("rect").toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
}

void CollectTiled(const QJsonObject& node, QList<QPair<QString, QRect>>& out)
{
    if (node.value("type").toString() == "con" && node.value("nodes").toArray().isEmpty())
        out.append({node.value("name").toString(), RectOf(node)});
    for (const QJsonValue child : node.value("nodes").toArray())
        CollectTiled(child.toObject(), out);
}

} // namespace

SwaySession::SwaySession()
{
    const QString runtime = dir_.filePath("runtime");
    QDir().mkpath(runtime);
    QFile config(dir_.filePath("config"));
    config.open(QIODevice::WriteOnly);
    config.write(Config);
    config.close();
    QStringList command = {"sway", "-c", config.fileName()};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            problem_ = "sway refuses root and there is no user nobody to run it as";
            return;
        }
        // nobody must reach its configuration and own its runtime folder.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(config.fileName(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        if (::chown(runtime.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem_ = "cannot give the runtime folder to nobody";
            return;
        }
        command =
            QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
    }
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert("HOME", dir_.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    sway_.setProcessEnvironment(env);
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    sway_.setStandardOutputFile(dir_.filePath("sway.log"));
    // A test killed at its time-out must not leave the compositor behind.
    sway_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    sway_.start(command.takeFirst(), command);
    if (!sway_.waitForStarted(10000)) {
        problem_ = "sway did not start: " + sway_.errorString();
        return;
    }
    const bool up = WaitFor(
        [&] {
            const QDir folder(runtime);
            const QStringList sockets = folder.entryList({"wayland-*"}, QDir::System);
            const QStringList ipc = folder.entryList({"sway-ipc.*.sock"}, QDir::System);
            for (const QString& socket : sockets) {
                if (!socket.endsWith(".lock"))
                    display_ = folder.filePath(socket);
            }
            if (!ipc.isEmpty())
                ipc_ = folder.filePath(ipc.first());
            return !display_.isEmpty() && !ipc_.isEmpty() && !Ask("get_outputs").isEmpty();
        },
        30s);
    if (!up)
        problem_ = "headless sway did not come up:\n" + Log();
}

SwaySession::~SwaySession()
{
    sway_.terminate();
    if (!sway_.waitForFinished(10000)) {
        sway_.kill();
        sway_.waitForFinished(5000);
    }
}

QProcessEnvironment SwaySession::ClientEnvironment(const QString& runtimeDir) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAYLAND_DISPLAY", display_);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QJsonArray SwaySession::Ask(const char* type) const
{
    if (ipc_.isEmpty())
        return {};
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-s", ipc_, "-r", "-t", QString::fromLatin1(type)});
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitCode() != 0)
        return {};
    const QJsonDocument reply = QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    return reply.isArray() ? reply.array() : QJsonArray{reply.object()};
}

bool SwaySession::Command(const QString& command) const
{
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-s", ipc_, command});
    return swaymsg.waitForFinished(10000) && swaymsg.exitCode() == 0;
}

QRect SwaySession::UsableArea(const QString& output) const
{
    for (const QJsonValue workspace : Ask("get_workspaces")) {
        const QJsonObject shown = workspace.toObject();
        if (shown.value("visible").toBool() && shown.value("output").toString() == output)
            return RectOf(shown);
    }
    return {};
}

QRect SwaySession::UsableArea() const
{
    for (const QJsonValue workspace : Ask("get_workspaces")) {
        if (workspace.toObject().value("visible").toBool())
            return RectOf(workspace.toObject());
    }
    return {};
}

QList<QPair<QString, QRect>> SwaySession::TiledWindows() const
{
    QList<QPair<QString, QRect>> windows;
    for (const QJsonValue tree : Ask("get_tree"))
        CollectTiled(tree.toObject(), windows);
    return windows;
}

QImage SwaySession::Shot(const QRect& area) const
{
    const QString file = dir_.filePath("shot.png");
    QFile::remove(file);
    QProcess grim;
    grim.setProcessEnvironment(ClientEnvironment(dir_.path()));
    grim.start(
        "grim",
        {"-g",
         QString("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()),
         file});
    if (!grim.waitForFinished(20000) || grim.exitCode() != 0)
        return {};
    return QImage(file);
}

bool SwaySession::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString SwaySession::Log() const
{
    QFile log(dir_.filePath("sway.log"));
    log.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(log.readAll().right(4000));
}
