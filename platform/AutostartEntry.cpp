#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray kCommandKey = "X-Zarvane-Command=";
// Only the program writes start entries, for itself: they carry its icon from the icon theme.
const QByteArray kIconName = "zarvane";

QString AutostartDir()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

bool UsableName(const QByteArray& name)
{
    return !name.isEmpty() && !name.startsWith('.') && !name.contains('/') && !name.contains('\0');
}

// The escapes of a desktop entry's string values.
QByteArray EscapeValue(const QByteArray& text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

QByteArray UnescapeValue(const QByteArray& text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

QByteArray QuoteArgument(const QByteArray& arg)
{
    QByteArray out = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + '"';
}

struct Command
{
    QByteArray program;
    QList<QByteArray> arguments;
};

Command SplitCommand(const QByteArray& command)
{
    const QByteArray text = command.trimmed();
    Command parts;
    QByteArray rest;
    if (text.startsWith('"')) {
        // A path may itself hold quotes; the arguments after it (a slash) never do.
        const int close = text.lastIndexOf('"');
        parts.program = close < 1 ? text.mid(1) : text.mid(1, close - 1);
        rest = close < 1 ? QByteArray() : text.mid(close + 1);
    } else {
        const int blank = text.indexOf(' ');
        parts.program = blank < 0 ? text : text.left(blank);
        rest = blank < 0 ? QByteArray() : text.mid(blank + 1);
    }
    for (const QByteArray& arg : rest.simplified().split(' '))
        if (!arg.isEmpty())
            parts.arguments.append(arg);
    return parts;
}

} // namespace

QString AutostartPath(const QByteArray& name)
{
    return AutostartDir() + QLatin1Char('/') + QFile::decodeName(name) + QStringLiteral(".desktop");
}

QByteArray DesktopExecLine(const QByteArray& command)
{
    const Command parts = SplitCommand(command);
    QByteArray line = QuoteArgument(parts.program);
    for (const QByteArray& arg : parts.arguments)
        line += ' ' + QuoteArgument(arg);
    return line;
}

bool WriteAutostartEntry(const QByteArray& name, const QByteArray& command)
{
    if (!UsableName(name) || !QDir().mkpath(AutostartDir()))
        return false;
    // TryExec lets the session skip the entry once the program is gone (a removed package
    // leaves the entry in the user's home, where no package script may reach).
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) + '\n';
    text += "Comment=" + EscapeValue("Starts " + name + " when you log on") + '\n';
    text += "Icon=" + kIconName + '\n';
    text += "TryExec=" + EscapeValue(SplitCommand(command).program) + '\n';
    text += "Exec=" + EscapeValue(DesktopExecLine(command)) + '\n';
    text += kCommandKey + EscapeValue(command) + '\n';
    // Every start writes the entry: a durable write of the same bytes would only wait for the
    // disk before the strip is drawn.
    QFile present(AutostartPath(name));
    if (present.open(QIODevice::ReadOnly) && present.size() == text.size() &&
        present.readAll() == text)
        return true;
    QSaveFile file(AutostartPath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

std::optional<QByteArray> ReadAutostartEntry(const QByteArray& name)
{
    if (!UsableName(name))
        return std::nullopt;
    QFile file(AutostartPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QByteArray> exec;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(kCommandKey))
            return UnescapeValue(line.mid(kCommandKey.size()));
        if (line.startsWith("Exec="))
            exec = UnescapeValue(line.mid(5));
    }
    return exec ? exec : QByteArray();
}

bool RemoveAutostartEntry(const QByteArray& name)
{
    return UsableName(name) && QFile::remove(AutostartPath(name));
}
