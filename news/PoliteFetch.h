#pragma once

#include "core/FetchState.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct HttpResult;

// How a news cycle treats a publisher: conditional requests from the last validators, the
// pauses it asks for (Retry-After, Cache-Control max-age, an RSS <ttl>), an exponential back-off
// when it is overloaded without saying for how long, and a source that is gone. Times are seconds
// since 1970, UTC.
namespace PoliteFetch {

inline constexpr qint64 MaxBackOff = 4 * 60 * 60;

// Whether the source may be asked now at address.
bool MayAsk(const FetchState& state, const QByteArray& address, qint64 now);
// A state whose verdicts were for another address is taken as new.
bool IsGone(const FetchState& state, const QByteArray& address);

// If-None-Match and If-Modified-Since from validators that came from address.
QList<QByteArray> ConditionalHeaders(const FetchState& state, const QByteArray& address);

enum class Verdict {
    Fresh,     // 2xx: read the body
    Unchanged, // 304: nothing to deliver, no error
    Throttled, // 429 or 503: paused
    Gone,      // 410
    Failed,    // any other status
};

// Records a completed response of address in state and says what the cycle makes of it.
// interval is the user's, in seconds.
Verdict Record(FetchState& state, const QByteArray& address, const HttpResult& result, qint64 now,
               qint64 interval);
// No request before now + seconds (a max-age or a <ttl> longer than the user's interval).
void HoldFor(FetchState& state, qint64 now, qint64 seconds, qint64 interval);

// Retry-After as seconds from now: a number of seconds or an HTTP date; -1 when absent or
// unreadable.
qint64 RetryAfter(const QByteArray& value, qint64 now);
// max-age of a Cache-Control value in seconds; 0 when none.
qint64 MaxAge(const QByteArray& cacheControl);
// An RSS channel's <ttl> in seconds, as far as the channel's head (before the first item) says;
// 0 when none.
qint64 FeedTtl(const QByteArray& feed);

} // namespace PoliteFetch
