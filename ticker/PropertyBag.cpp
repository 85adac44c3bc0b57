#include "ticker/PropertyBag.h"

#include "platform/ProgramError.h"
#include "ticker/PngImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

[[noreturn]] void Fail(int line, const QString& why)
{
    throw ProgramError(380, QStringLiteral("PropertyBag"),
                       QCoreApplication::translate("ProgramError", "Stored properties, line %1: %2")
                           .arg(line)
                           .arg(why));
}

QString Quote(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Reads a quoted text at the start of s; returns the text and removes it from s.
std::optional<QString> TakeQuoted(QString& s)
{
    if (!s.startsWith(QLatin1Char('"')))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('"')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                out += QLatin1Char('"');
                ++i;
                continue;
            }
            s = s.mid(i + 1).trimmed();
            return out;
        }
        out += s[i];
    }
    return std::nullopt;
}

QVariant ParseFont(QString args, int line)
{
    const auto family = TakeQuoted(args);
    if (!family || !args.startsWith(QLatin1Char(',')))
        Fail(line, QStringLiteral("a font needs a quoted family and a size"));
    const QStringList parts = args.mid(1).split(QLatin1Char(','));
    bool ok = false;
    const double size = parts.value(0).trimmed().toDouble(&ok);
    if (!ok || size <= 0 || size > 1000)
        Fail(line, QStringLiteral("bad font size"));
    QFont font(*family);
    font.setPointSizeF(size);
    font.setBold(false);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.startsWith(QLatin1String("Charset"), Qt::CaseInsensitive)) {
            part.mid(7).trimmed().toInt(&ok);
            if (!ok)
                Fail(line, QStringLiteral("bad character set"));
            continue;
        }
        for (const QString& word : part.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
                font.setBold(true);
            else if (word.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
                font.setItalic(true);
            else if (word.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
                font.setUnderline(true);
            else if (word.compare(QLatin1String("Strikeout"), Qt::CaseInsensitive) == 0)
                font.setStrikeOut(true);
            else
                Fail(line, QStringLiteral("unknown font style \"%1\"").arg(word));
        }
    }
    return font;
}

QVariant ParsePicture(QString args, int line)
{
    QPixmap picture;
    if (args.startsWith(QLatin1String("png:"))) {
        const auto bytes = QByteArray::fromBase64Encoding(args.mid(4).trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes || (picture = PngImage(*bytes)).isNull())
            Fail(line, QStringLiteral("the picture is not a PNG image"));
        return picture;
    }
    const auto path = TakeQuoted(args);
    // Only the program's own resources: stored values never name files elsewhere.
    if (!path || !args.isEmpty() || !path->startsWith(QLatin1String(":/")))
        Fail(line, QStringLiteral("a picture is a resource path or png: data"));
    picture = PngImage(*path);
    if (picture.isNull())
        Fail(line, QStringLiteral("cannot load picture %1").arg(*path));
    return picture;
}

QVariant ParseValue(QString text, int line)
{
    if (text.isEmpty())
        Fail(line, QStringLiteral("missing value"));
    if (text.startsWith(QLatin1Char('"'))) {
        const auto value = TakeQuoted(text);
        if (!value || !text.isEmpty())
            Fail(line, QStringLiteral("unterminated text"));
        return *value;
    }
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    for (const auto& [prefix, parse] : {std::pair{QStringLiteral("Font("), &ParseFont},
                                        {QStringLiteral("Picture("), &ParsePicture}}) {
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            if (!text.endsWith(QLatin1Char(')')))
                Fail(line, QStringLiteral("missing ')'"));
            return parse(text.mid(prefix.size(), text.size() - prefix.size() - 1).trimmed(), line);
        }
    }
    bool ok = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qulonglong value = text.mid(2).toULongLong(&ok, 16);
        if (!ok || value > 0xFFFFFFFFull)
            Fail(line, QStringLiteral("bad hexadecimal number"));
        return qint32(quint32(value));
    }
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    if (integer.match(text).hasMatch()) {
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value < std::numeric_limits<qint32>::min() ||
            value > std::numeric_limits<qint32>::max())
            Fail(line, QStringLiteral("number out of range"));
        return qint32(value);
    }
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        Fail(line, QStringLiteral("unreadable value"));
    return number;
}

QString FormatFont(const QFont& font)
{
    QString styles;
    for (const auto& [on, word] : {std::pair{font.bold(), "Bold"},
                                   {font.italic(), "Italic"},
                                   {font.underline(), "Underline"},
                                   {font.strikeOut(), "Strikeout"}})
        if (on)
            styles += QLatin1String(word) + QLatin1Char(' ');
    QString text = QStringLiteral("Font(%1, %2").arg(Quote(font.family())).arg(font.pointSizeF());
    if (!styles.isEmpty())
        text += QStringLiteral(", ") + styles.trimmed();
    return text + QStringLiteral(", Charset 0)");
}

QString FormatValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QString::number(value.toDouble(), 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QFont:
        return FormatFont(value.value<QFont>());
    case QMetaType::QPixmap: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        value.value<QPixmap>().save(&buffer, "PNG");
        return QStringLiteral("Picture(png:%1)").arg(QString::fromLatin1(png.toBase64()));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Quote(value.toString());
    default:
        return QString::number(value.toLongLong());
    }
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && !b.isValid();
    if (a.typeId() == QMetaType::QPixmap || b.typeId() == QMetaType::QPixmap)
        return a.value<QPixmap>().toImage() == b.value<QPixmap>().toImage();
    return a == b;
}

} // namespace

qsizetype PropertyBag::IndexOf(const QString& name) const
{
    for (qsizetype i = 0; i < values_.size(); ++i)
        if (values_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const qsizetype i = IndexOf(name);
    return i < 0 ? defaultValue : values_[i].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue)
{
    const qsizetype i = IndexOf(name);
    if (SameValue(value, defaultValue) ||
        (value.typeId() == QMetaType::QPixmap && value.value<QPixmap>().isNull())) {
        if (i >= 0)
            values_.removeAt(i);
        return;
    }
    if (i >= 0)
        values_[i].second = value;
    else
        values_.append({name, value});
}

bool PropertyBag::Contains(const QString& name) const
{
    return IndexOf(name) >= 0;
}

QStringList PropertyBag::Names() const
{
    QStringList names;
    for (const auto& [name, value] : values_)
        names << name;
    return names;
}

PropertyBag PropertyBag::FromText(const QByteArray& text)
{
    static const QRegularExpression nameForm(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    PropertyBag bag;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            Fail(int(n + 1), QStringLiteral("expected Name = Value"));
        const QString name = line.left(eq).trimmed();
        if (!nameForm.match(name).hasMatch())
            Fail(int(n + 1), QStringLiteral("bad name"));
        const QVariant value = ParseValue(line.mid(eq + 1).trimmed(), int(n + 1));
        const qsizetype i = bag.IndexOf(name);
        if (i >= 0)
            bag.values_[i].second = value;
        else
            bag.values_.append({name, value});
    }
    return bag;
}

QByteArray PropertyBag::ToText() const
{
    QByteArray text;
    for (const auto& [name, value] : values_)
        text += (name + QStringLiteral(" = ") + FormatValue(value)).toUtf8() + '\n';
    return text;
}

PropertyBag PropertyBag::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ProgramError(
            53, QStringLiteral("PropertyBag"),
            QCoreApplication::translate("ProgramError", "Cannot read stored properties %1")
                .arg(path));
    return FromText(file.readAll());
}
