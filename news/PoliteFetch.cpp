#include "news/PoliteFetch.h"

#include "news/HttpClient.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace PoliteFetch {

bool IsGone(const FetchState& state, const QByteArray& address)
{
    return state.Gone && state.Address == address;
}

bool MayAsk(const FetchState& state, const QByteArray& address, qint64 now)
{
    if (state.Address != address)
        return true;
    return !state.Gone && now >= state.NotBefore;
}

QList<QByteArray> ConditionalHeaders(const FetchState& state, const QByteArray& address)
{
    QList<QByteArray> headers;
    if (state.Address != address)
        return headers;
    if (!state.ETag.isEmpty())
        headers << "If-None-Match: " + state.ETag;
    if (!state.LastModified.isEmpty())
        headers << "If-Modified-Since: " + state.LastModified;
    return headers;
}

qint64 RetryAfter(const QByteArray& value, qint64 now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : seconds;
    // The preferred date form, then what RFC 2822 allows.
    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(text),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (date.isValid())
        date.setTimeZone(QTimeZone::utc());
    else
        date = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!date.isValid())
        return -1;
    return qMax<qint64>(0, date.toSecsSinceEpoch() - now);
}

qint64 MaxAge(const QByteArray& cacheControl)
{
    for (const QByteArray& part : cacheControl.split(',')) {
        const QByteArray directive = part.trimmed().toLower();
        if (directive.startsWith("max-age=")) {
            bool ok = false;
            const qint64 seconds = directive.mid(8).replace('"', "").toLongLong(&ok);
            return ok && seconds > 0 ? seconds : 0;
        }
    }
    return 0;
}

qint64 FeedTtl(const QByteArray& feed)
{
    QXmlStreamReader xml(feed);
    int depth = 0;
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement())
            --depth;
        if (!xml.isStartElement())
            continue;
        ++depth;
        const QStringView name = xml.name();
        if (name == u"item" || name == u"entry")
            return 0;
        // rss > channel > ttl
        if (depth == 3 && name == u"ttl") {
            bool ok = false;
            const qint64 minutes = xml.readElementText().trimmed().toLongLong(&ok);
            return ok && minutes > 0 ? qMin<qint64>(minutes, 7 * 24 * 60) * 60 : 0;
        }
    }
    return 0;
}

void HoldFor(FetchState& state, qint64 now, qint64 seconds, qint64 interval)
{
    if (seconds > interval)
        state.NotBefore = qMax(state.NotBefore, now + seconds);
}

Verdict Record(FetchState& state, const QByteArray& address, const HttpResult& result, qint64 now,
               qint64 interval)
{
    if (state.Address != address)
        state = FetchState{};
    state.Address = address;
    const int code = result.Status.toInt();
    if (code == 429 || code == 503) {
        const qint64 asked = RetryAfter(result.HeaderValue("Retry-After"), now);
        if (asked >= 0) {
            state.NotBefore = now + asked;
        } else {
            state.BackOff = state.BackOff > 0 ? qMin(state.BackOff * 2, MaxBackOff)
                                              : qMin(qMax<qint64>(interval, 1), MaxBackOff);
            state.NotBefore = now + state.BackOff;
        }
        return Verdict::Throttled;
    }
    if (code == 410) {
        state.Gone = true;
        return Verdict::Gone;
    }
    if (code != 304 && (code < 200 || code > 299))
        return Verdict::Failed;
    state.BackOff = 0;
    state.NotBefore = 0;
    state.Gone = false;
    // A 304 may renew the validators; a 200 without them drops the old ones.
    const QByteArray etag = result.HeaderValue("ETag");
    const QByteArray modified = result.HeaderValue("Last-Modified");
    if (code != 304 || !etag.isNull())
        state.ETag = etag;
    if (code != 304 || !modified.isNull())
        state.LastModified = modified;
    HoldFor(state, now, MaxAge(result.HeaderValue("Cache-Control")), interval);
    return code == 304 ? Verdict::Unchanged : Verdict::Fresh;
}

} // namespace PoliteFetch
