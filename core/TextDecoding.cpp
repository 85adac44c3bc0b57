#include "core/TextDecoding.h"

#include <QStringDecoder>

#include <optional>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five holes keep their code.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

std::optional<QString> decodeStrictly(const QByteArray& bytes, const char* charset)
{
    QStringDecoder decoder(charset, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Pages that say Latin-1 or ASCII are written in Windows-1252, as every browser assumes.
bool isCp1252(const QByteArray& name)
{
    return name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" ||
           name == "us-ascii" || name == "ascii";
}

} // namespace

bool IsKnownCharset(const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    return isCp1252(name) || QStringDecoder(name.constData()).isValid();
}

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    if (isCp1252(name))
        return decodeCp1252(bytes);
    if (!name.isEmpty()) {
        if (std::optional<QString> text = decodeStrictly(bytes, name.constData()))
            return *text;
    }
    if (std::optional<QString> text = decodeStrictly(bytes, "UTF-8"))
        return *text;
    return decodeCp1252(bytes);
}
