#pragma once

#include <QByteArray>

// What a source's publisher said at the last news cycles, kept in the store beside the settings
// so that a restart neither polls a publisher that asked for a pause nor forgets its validators.
// All sources share one value, "FetchStates", a line per source that has a state; a source
// without a line has the default: ask at once, unconditionally.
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

FetchState LoadFetchState(const QByteArray& sourceId);
// The default state removes the source's line.
void SaveFetchState(const QByteArray& sourceId, const FetchState& state);

// The stored text: the source's id and the fields, percent-encoded and separated by blanks, one
// line a source. A line or field that does not read takes its default.
FetchState FetchStateIn(const QByteArray& text, const QByteArray& sourceId);
QByteArray WithFetchState(const QByteArray& text, const QByteArray& sourceId,
                          const FetchState& state);
