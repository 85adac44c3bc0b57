#include "UserSession.h"

#include "Desktop.h"

#include <QLocalSocket>
#include <QThread>

UserSession::UserSession()
    : Server(QStringLiteral(ZARVANE_SERVER), {"--demo", "--port", "0", "--interval", "0"}),
      Program(std::make_unique<ZarvaneProcess>(Profile))
{
}

QByteArray UserSession::UpdateSite() const
{
    return QByteArray::fromStdString(Server.baseUrl()) + "/update.asp?version=";
}

bool UserSession::Seed(QList<QPair<QString, QString>> values)
{
    values.prepend({"UpdateSite", QString::fromLatin1(UpdateSite())});
    return Profile.Seed(values);
}

bool UserSession::SetFlagsField(int position, const QByteArray& text)
{
    QByteArray flags = Profile.Stored("Flags");
    if (flags.size() < position - 1 + text.size())
        return false;
    flags.replace(position - 1, text.size(), text);
    return Profile.Settings({"set", "Flags", QString::fromLatin1(flags)}) == 0;
}

bool UserSession::Start()
{
    qputenv("QT_LOGGING_RULES",
            "zarvane.ticker.debug=true\nzarvane.news.debug=true\nzarvane.update.info=true");
    const bool started = Program->Start();
    qunsetenv("QT_LOGGING_RULES");
    return started;
}

QByteArray UserSession::DemoLog()
{
    const httplib::Result result = Server.Get("/demo/log");
    return result ? QByteArray::fromStdString(result->body) : QByteArray();
}

int UserSession::CountDemoRequests(const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& line : DemoLog().split('\n'))
        count += line.startsWith(prefix);
    return count;
}

bool UserSession::Control(const QByteArray& query)
{
    const httplib::Result result = Server.Get("/demo/control?" + query.toStdString());
    return result && result->status == 200;
}

int UserSession::NewItemPixels() const
{
    const quint32 strip = Program->TickerWindow();
    const auto geometry = strip ? Desktop::Geometry(strip) : std::nullopt;
    if (!geometry)
        return 0;
    const QImage band = Desktop::Screenshot().copy(*geometry).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < band.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        for (int x = 0; x < band.width(); ++x)
            count += (line[x] | 0xFF000000) == kNewItemColour;
    }
    return count;
}

int UserSession::CountOutput(const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& line : Program->Output().split('\n'))
        count += line.contains(text);
    return count;
}

quint32 UserSession::WaitForWindowTitled(qint64 pid, const QString& title,
                                         std::chrono::milliseconds timeout) const
{
    quint32 found = 0;
    Desktop::WaitFor(
        [&] {
            const QList<quint32> windows = Desktop::WindowsTitled(pid, title);
            found = windows.isEmpty() ? 0 : windows.last();
            return found != 0;
        },
        timeout);
    return found;
}

QByteArray UserSession::Ask(const QByteArray& request) const
{
    QLocalSocket socket;
    socket.connectToServer(Profile.Root() + QStringLiteral("/runtime/zarvane.socket"));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request + '\n');
    while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
    }
    return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
}

void UserSession::Type(const QString& text) const
{
    Desktop::Run("xdotool", {"type", "--delay", "50", text});
}

void UserSession::Accept(quint32 window) const
{
    Desktop::Run("xdotool", {"windowactivate", "--sync", QString::number(window)});
    Desktop::Run("xdotool", {"key", "Return"});
}

bool UserSession::RunMenuCommand(const QStringList& keys) const
{
    const quint32 strip = Program->TickerWindow();
    const auto geometry = strip ? Desktop::Geometry(strip) : std::nullopt;
    if (!geometry)
        return false;
    Desktop::Click(geometry->center().x(), geometry->center().y(), 3);
    if (!Desktop::WaitFor([&] { return Program->OpenMenu() != 0; }, 10s))
        return false;
    // Off the menu, so that no hovered item moves the keyboard's place in it.
    Desktop::MoveMouse(geometry->center().x() + 400, 20);
    QThread::msleep(300);
    for (const QString& key : keys) {
        Desktop::Key(key);
        QThread::msleep(150);
    }
    return Desktop::WaitFor([&] { return Program->OpenMenu() == 0; }, 10s);
}
