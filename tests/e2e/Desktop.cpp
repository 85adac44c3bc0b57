#include "Desktop.h"

#include "common/XDesktop.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace Desktop {

QString Run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

static QList<quint32> WindowIds(const QString& text)
{
    QList<quint32> ids;
    static const QRegularExpression hex("0x[0-9a-fA-F]+");
    for (auto it = hex.globalMatch(text); it.hasNext();)
        ids << it.next().captured().toUInt(nullptr, 16);
    return ids;
}

QList<quint32> WindowsOfPid(qint64 pid)
{
    QList<quint32> result;
    const QString list = Run("xprop", {"-root", "_NET_CLIENT_LIST"});
    for (quint32 id : WindowIds(list.section('#', 1))) {
        const QList<qint64> pids = CardinalList(id, "_NET_WM_PID");
        if (!pids.isEmpty() && pids.first() == pid)
            result << id;
    }
    return result;
}

QString Property(quint32 window, const QString& name)
{
    const QString out = Run("xprop", {"-id", QString::number(window), name}).trimmed();
    const int eq = out.indexOf(QRegularExpression("[=:]"));
    if (out.contains("not found") || out.contains("no such atom") || eq < 0)
        return {};
    return out.mid(eq + 1).trimmed();
}

QList<qint64> CardinalList(quint32 window, const QString& name)
{
    QList<qint64> values;
    for (const QString& part : Property(window, name).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = part.trimmed().toLongLong(&ok, 0);
        if (ok)
            values << v;
    }
    return values;
}

static int Field(const QString& info, const QString& label)
{
    static const QRegularExpression number("-?\\d+");
    const int at = info.indexOf(label);
    if (at < 0)
        return 0;
    return number.match(info, at + label.size()).captured().toInt();
}

std::optional<QRect> Geometry(quint32 window)
{
    const QString info = Run("xwininfo", {"-id", QString::number(window)});
    if (info.isEmpty())
        return std::nullopt;
    return QRect(Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"),
                 Field(info, "Width:"), Field(info, "Height:"));
}

bool IsViewable(quint32 window)
{
    return Run("xwininfo", {"-id", QString::number(window)}).contains("IsViewable");
}

QList<quint32> AllWindowsOfPid(qint64 pid)
{
    QList<quint32> ids;
    for (const QString& line : Run("xdotool", {"search", "--pid", QString::number(pid)})
                                   .split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

quint32 Parent(quint32 window)
{
    const QString tree = Run("xwininfo", {"-children", "-id", QString::number(window)});
    static const QRegularExpression parent("Parent window id: (0x[0-9a-fA-F]+)");
    const auto match = parent.match(tree);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

bool IsOverrideRedirect(quint32 window)
{
    return Run("xwininfo", {"-all", "-id", QString::number(window)})
        .contains("Override Redirect State: yes");
}

bool HasWindowType(quint32 window, const QString& type)
{
    return Property(window, "_NET_WM_WINDOW_TYPE").contains(type);
}

QList<quint32> Clients()
{
    return WindowIds(Run("xprop", {"-root", "_NET_CLIENT_LIST"}).section('#', 1));
}

quint32 ClientOfClass(const QString& windowClass)
{
    const QString list = Run("xprop", {"-root", "_NET_CLIENT_LIST"});
    for (quint32 id : WindowIds(list.section('#', 1))) {
        if (Property(id, "WM_CLASS").contains(windowClass, Qt::CaseInsensitive))
            return id;
    }
    return 0;
}

quint32 Frame(quint32 window)
{
    const QString root = Run("xwininfo", {"-root"});
    static const QRegularExpression id("Window id: (0x[0-9a-fA-F]+)");
    const quint32 rootId = id.match(root).captured(1).toUInt(nullptr, 16);
    for (int depth = 0; depth < 32; ++depth) {
        const quint32 parent = Parent(window);
        if (parent == 0 || parent == rootId)
            return window;
        window = parent;
    }
    return window;
}

bool IsInside(quint32 window, quint32 ancestor)
{
    for (int depth = 0; window != 0 && depth < 32; ++depth) {
        if (window == ancestor)
            return true;
        window = Parent(window);
    }
    return false;
}

QList<qint64> Strut(quint32 window)
{
    return CardinalList(window, "_NET_WM_STRUT");
}

std::optional<QRect> WorkArea()
{
    const QStringList parts = Run("xprop", {"-root", "_NET_WORKAREA"}).section('=', 1).split(',');
    if (parts.size() < 4)
        return std::nullopt;
    return QRect(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(),
                 parts[3].trimmed().toInt());
}

QImage Screenshot()
{
    QProcess p;
    p.start("import", {"-window", "root", "png:-"});
    if (!p.waitForFinished(15000))
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

void MoveMouse(int x, int y)
{
    Run("xdotool", {"mousemove", QString::number(x), QString::number(y)});
    QThread::msleep(150);
}

void Click(int x, int y, int button)
{
    MoveMouse(x, y);
    Run("xdotool", {"click", QString::number(button)});
}

void Key(const QString& keys)
{
    Run("xdotool", {"key", keys});
}

bool Close(quint32 window, const CloseWay& way)
{
    XDesktop x;
    return (x.*way.send)(window);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    return condition();
}

QList<quint32> WindowsTitled(qint64 pid, const QString& title)
{
    QList<quint32> windows;
    const QString quoted = '"' + title + '"';
    for (quint32 window : WindowsOfPid(pid)) {
        // The strip carries the program's name too.
        if (HasWindowType(window, "_NET_WM_WINDOW_TYPE_DOCK"))
            continue;
        if (Property(window, "_NET_WM_NAME") == quoted || Property(window, "WM_NAME") == quoted)
            windows << window;
    }
    return windows;
}

} // namespace Desktop
