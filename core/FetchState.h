#pragma once

#include <QByteArray>

// What a source's publisher said at the last news cycles, kept in the store beside the settings
// under a value of its own per source ("Fetch" and the source's id), so that a restart neither
// polls a publisher that asked for a pause nor forgets its validators. A store without the value
// is the default: ask at once, unconditionally.
struct FetchState
{
    QByteArray Address;      // the address that gave the validators and the verdicts below
    QByteArray ETag;         // sent back as If-None-Match
    QByteArray LastModified; // sent back as If-Modified-Since
    qint64 NotBefore = 0;    // no request before this time (seconds since 1970, UTC)
    qint64 BackOff = 0;      // the last pause without a Retry-After, in seconds
    bool Gone = false;       // 410: not asked again until the user acts

    bool operator==(const FetchState&) const = default;
};

QByteArray FetchStateValueName(const QByteArray& sourceId);
FetchState LoadFetchState(const QByteArray& sourceId);
// The default state removes the value.
void SaveFetchState(const QByteArray& sourceId, const FetchState& state);

// The stored text of a state, one "name=value" line each; what does not read takes its default.
QByteArray FormatFetchState(const FetchState& state);
FetchState ParseFetchState(const QByteArray& text);
