#include "ZarvaneProcess.h"

#include "Desktop.h"

#include <signal.h>
#include <sys/prctl.h>

ZarvaneProcess::ZarvaneProcess(const ZarvaneProfile& profile) : profile_(profile)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed at its time-out must not leave the program holding the shared desktop.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

ZarvaneProcess::~ZarvaneProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(pid_), SIGTERM);
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ZarvaneProcess::Start(const QStringList& arguments)
{
    process_.setProcessEnvironment(profile_.Environment());
    process_.start(ZARVANE_BINARY_DIR "/bin/zarvane", arguments);
    if (!process_.waitForStarted(10000))
        return false;
    pid_ = process_.processId();
    return true;
}

bool ZarvaneProcess::IsRunning() const
{
    return process_.state() != QProcess::NotRunning;
}

bool ZarvaneProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    return process_.state() == QProcess::NotRunning ||
           process_.waitForFinished(int(timeout.count()));
}

QByteArray ZarvaneProcess::Output()
{
    output_ += process_.readAll();
    return output_;
}

quint32 ZarvaneProcess::TickerWindow() const
{
    for (quint32 window : Desktop::WindowsOfPid(pid_)) {
        if (Desktop::HasWindowType(window, "_NET_WM_WINDOW_TYPE_DOCK"))
            return window;
    }
    return 0;
}

quint32 ZarvaneProcess::WaitForTickerWindow(std::chrono::milliseconds timeout) const
{
    quint32 window = 0;
    Desktop::WaitFor([&] { return (window = TickerWindow()) != 0; }, timeout);
    return window;
}

quint32 ZarvaneProcess::TrayIconWindow() const
{
    const quint32 tray = Desktop::ClientOfClass("trayer");
    if (tray == 0)
        return 0;
    for (quint32 window : Desktop::AllWindowsOfPid(pid_)) {
        if (window != tray && Desktop::IsInside(window, tray) && Desktop::IsViewable(window))
            return window;
    }
    return 0;
}

quint32 ZarvaneProcess::OpenMenu() const
{
    // The embedded tray icon is override-redirect too.
    const quint32 tray = Desktop::ClientOfClass("trayer");
    for (quint32 window : Desktop::AllWindowsOfPid(pid_)) {
        if (Desktop::IsOverrideRedirect(window) && Desktop::IsViewable(window) &&
            !(tray != 0 && Desktop::IsInside(window, tray)))
            return window;
    }
    return 0;
}

QString ZarvaneProcess::ChooseFromMenuAt(const QPoint& at, int entry)
{
    using namespace std::chrono_literals;
    quint32 menu = 0;
    // The pointer comes from elsewhere, as a person's hand would.
    Desktop::MoveMouse(960, 500);
    Desktop::Click(at.x(), at.y(), 3);
    // An item's picture may lie under the point: a press there opens nothing. The person clicks
    // again past the picture's width; the strip, stopped or held by the pointer over it, has not
    // moved meanwhile.
    const QPoint beside = at + QPoint(kPictureWidth + 8, 0);
    if (!Desktop::WaitFor([&] { return (menu = OpenMenu()) != 0; }, 10s)) {
        Desktop::Click(beside.x(), beside.y(), 3);
        if (!Desktop::WaitFor([&] { return (menu = OpenMenu()) != 0; }, 10s))
            return QStringLiteral("no menu opened at %1,%2 nor at %3,%4\n%5")
                .arg(at.x())
                .arg(at.y())
                .arg(beside.x())
                .arg(beside.y())
                .arg(QString::fromLocal8Bit(Output()));
    }
    const QRect area = Desktop::Geometry(menu).value_or(QRect());
    Desktop::MoveMouse(area.left() > 200 ? 50 : 1800, 500);
    for (int step = 0; step <= entry; ++step)
        Desktop::Key("Down");
    Desktop::Key("Return");
    if (!Desktop::WaitFor([&] { return !Desktop::IsViewable(menu); }, 10s))
        return QStringLiteral("the menu stayed open");
    return {};
}
