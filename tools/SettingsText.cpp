#include "tools/SettingsText.h"

#include "core/StoredValues.h"

#include <QCoreApplication>

#include <cctype>

QByteArray EscapeValue(const QByteArray& value)
{
    QByteArray text;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (byte < 32 || byte >= 127)
                text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                text += c;
        }
    }
    return text;
}

std::optional<QByteArray> UnescapeValue(const QByteArray& text)
{
    QByteArray value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            value += '\\';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'x': {
            const QByteArray hex = text.mid(i + 1, 2);
            if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[1])))
                return std::nullopt;
            value += char(hex.toInt(nullptr, 16));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return value;
}

QByteArray FormatSettingsText(const QList<NamedValue>& values)
{
    QByteArray text = "# Zarvane settings: NAME=VALUE, scrambled values in plain text\n";
    for (const auto& [name, value] : values)
        text += name + '=' + EscapeValue(value) + '\n';
    return text;
}

std::optional<QList<NamedValue>> ParseSettingsText(const QByteArray& text, QString* error)
{
    QList<NamedValue> values;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArray name = line.left(eq);
        const auto value = eq > 0 ? UnescapeValue(line.mid(eq + 1)) : std::nullopt;
        QString problem;
        if (eq <= 0)
            problem = QCoreApplication::translate("SettingsTool", "expected NAME=VALUE");
        else if (!value)
            problem =
                QCoreApplication::translate("SettingsTool", "a backslash that starts no escape");
        else
            problem = SettingValueProblem(name, *value);
        if (!problem.isEmpty()) {
            *error =
                QCoreApplication::translate("SettingsTool", "line %1: %2").arg(i + 1).arg(problem);
            return std::nullopt;
        }
        values.append({name, *value});
    }
    return values;
}

QString SettingValueProblem(const QByteArray& name, const QByteArray& value)
{
    if (name.isEmpty() || name.trimmed() != name || name.contains('=') || name.contains('\n') ||
        name.contains('\r') || name.contains('\\'))
        return QCoreApplication::translate("SettingsTool", "\"%1\" is no value name")
            .arg(QString::fromLatin1(name));
    return StoredValueProblem(name, value);
}
