#include "news/PageLink.h"

#include "core/TextDecoding.h"
#include "news/CharacterReferences.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool endsLink(char c)
{
    return isBlank(c) || c == '"' || c == '\'' || c == '<' || c == '>';
}

// Markers that stop before the attribute's opening quote leave it, and blanks, in front.
QByteArray attributeValue(const QByteArray& raw)
{
    qsizetype first = 0;
    while (first < raw.size() && isBlank(raw[first]))
        ++first;
    if (first < raw.size() && (raw[first] == '"' || raw[first] == '\''))
        ++first;
    qsizetype last = first;
    while (last < raw.size() && !endsLink(raw[last]))
        ++last;
    return raw.mid(first, last - first);
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray PageLink(const QByteArray& raw, const QByteArray& charset, const QUrl& base)
{
    const QString link = DecodeAttributeReferences(DecodeText(attributeValue(raw), charset));
    if (link.isEmpty())
        return {};
    const QUrl url(link, QUrl::TolerantMode);
    if (link.left(4).compare(u"http", Qt::CaseInsensitive) == 0)
        // An absolute link in plain ASCII goes out exactly as the page wrote it.
        return isAscii(link) ? link.toLatin1() : url.toEncoded();
    return base.resolved(url).toEncoded();
}
