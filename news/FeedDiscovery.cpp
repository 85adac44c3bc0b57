#include "news/FeedDiscovery.h"

#include "core/TextDecoding.h"
#include "news/CharacterReferences.h"
#include "news/HeadlineText.h"

#include <QByteArrayView>
#include <QMap>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The attributes of the tag whose name ends at `from`, names lower-cased, up to its ">"; `end`
// gets where the tag ends.
QMap<QByteArray, QByteArray> attributes(const QByteArray& page, qsizetype from, qsizetype& end)
{
    QMap<QByteArray, QByteArray> out;
    qsizetype i = from;
    while (i < page.size() && page[i] != '>') {
        while (i < page.size() && (isBlank(page[i]) || page[i] == '/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < page.size() && !isBlank(page[i]) && page[i] != '=' && page[i] != '>' &&
               page[i] != '/')
            ++i;
        const QByteArray name = page.mid(nameStart, i - nameStart).toLower();
        while (i < page.size() && isBlank(page[i]))
            ++i;
        QByteArray value;
        if (i < page.size() && page[i] == '=') {
            ++i;
            while (i < page.size() && isBlank(page[i]))
                ++i;
            if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
                const char quote = page[i];
                const qsizetype close = page.indexOf(quote, i + 1);
                const qsizetype stop = close < 0 ? page.size() : close;
                value = page.mid(i + 1, stop - i - 1);
                i = stop + 1;
            } else {
                const qsizetype start = i;
                while (i < page.size() && !isBlank(page[i]) && page[i] != '>')
                    ++i;
                value = page.mid(start, i - start);
            }
        }
        if (!name.isEmpty() && !out.contains(name))
            out.insert(name, value);
        else if (name.isEmpty() && i < page.size() && page[i] != '>')
            ++i;
    }
    end = i;
    return out;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& part : list.simplified().toLower().split(' ')) {
        if (part == token)
            return true;
    }
    return false;
}

QString attributeText(const QByteArray& value, const QByteArray& charset)
{
    return DecodeAttributeReferences(DecodeText(value, charset)).trimmed();
}

} // namespace

QList<FeedLink> FeedLinksOfPage(const QByteArray& page, const QUrl& pageUrl,
                                const QByteArray& contentType)
{
    const QByteArray charset = PageCharset(contentType, page);
    const QByteArray lower = page.toLower();
    QUrl base = pageUrl;
    QList<FeedLink> found;
    for (qsizetype at = lower.indexOf('<'); at >= 0; at = lower.indexOf('<', at + 1)) {
        const QByteArrayView tag = QByteArrayView(lower).sliced(at + 1);
        const bool isLink =
            tag.startsWith("link") && tag.size() > 4 && (isBlank(tag[4]) || tag[4] == '/');
        const bool isBase =
            tag.startsWith("base") && tag.size() > 4 && (isBlank(tag[4]) || tag[4] == '/');
        if (tag.startsWith("!--")) {
            const qsizetype close = lower.indexOf("-->", at + 4);
            if (close < 0)
                break;
            at = close;
            continue;
        }
        if (!isLink && !isBase)
            continue;
        qsizetype end = 0;
        const QMap<QByteArray, QByteArray> attrs = attributes(page, at + 5, end);
        at = end;
        const QString href = attributeText(attrs.value("href"), charset);
        if (isBase) {
            if (!href.isEmpty())
                base = pageUrl.resolved(QUrl(href));
            continue;
        }
        const QByteArray type = attrs.value("type").trimmed().toLower();
        if (!hasToken(attrs.value("rel"), "alternate") ||
            (type != "application/rss+xml" && type != "application/atom+xml") || href.isEmpty())
            continue;
        const QUrl url = base.resolved(QUrl(href));
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
            url.host().isEmpty())
            continue;
        FeedLink link{attributeText(attrs.value("title"), charset), url.toEncoded()};
        if (std::none_of(found.begin(), found.end(),
                         [&](const FeedLink& f) { return f.Address == link.Address; }))
            found.append(link);
    }
    return found;
}
