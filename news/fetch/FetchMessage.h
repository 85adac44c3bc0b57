#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// What the HTTP client and its transfer helper (zarvane-fetch, a process of its own so that the
// program never maps libcurl and its TLS libraries) tell each other: one request on the helper's
// standard input, one result on its standard output. Both are a tag and then a fixed sequence of
// fields, each its length in decimal digits, a colon and its bytes; anything else is refused.

struct FetchRequest
{
    QByteArray Url; // absolute, encoded
    QList<QByteArray> Headers;
    QByteArray Proxy;        // "http://host:port", empty for none
    int TransferTimeout = 0; // milliseconds without progress
    int Deadline = 0;        // milliseconds for the whole transfer
    QByteArray CertFile;     // the certificates to trust besides the system's (SSL_CERT_FILE)
    QByteArray CertDirs;     // and the folders (SSL_CERT_DIR)

    QByteArray Encode() const;
    static std::optional<FetchRequest> Decode(const QByteArray& bytes);
};

// How a transfer ended; the client words it (in the user's language) from this and the host.
enum class FetchOutcome {
    Ok,
    TooLarge,
    Expired,
    Stalled,
    UnknownEncoding, // Detail: the encoding
    Undecodable,
    CompressedCutShort,
    ProxyPassword,
    Refused,
    NoConnection,
    HostNotFound,
    ProxyNotFound,
    TooManyRedirects,
    NotWeb,
    CutShort,
    BadEncoding,
    ServerClosed,
    Untrusted,
    Other, // Detail: libcurl's explanation
};

struct FetchResult
{
    FetchOutcome Outcome = FetchOutcome::Other;
    QByteArray Host;   // the host that gave the latest response (UTF-8)
    QByteArray Detail; // see FetchOutcome
    QByteArray Header; // the final response's header block
    QByteArray Body;
    QByteArray FinalUrl;
    QByteArray PermanentUrl;

    QByteArray Encode() const;
    static std::optional<FetchResult> Decode(const QByteArray& bytes);
};
