#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

struct CurlLibrary;
class QSocketNotifier;
class QTimer;

// What one GET brought back. A response with any HTTP status is a completed transfer; Ok is false
// when no whole response could be had (refused, time-out, deadline, cancelled, bad address, too
// large, a body cut short or not decodable).
struct HttpResult
{
    bool Ok = false;
    QByteArray Body;
    // "HTTP/<version> <code> <reason>" CR LF, then one "Name: value" CR LF line per header.
    QByteArray Header;
    QByteArray Status; // the code as text: the header block's second blank-separated word
    QByteArray ContentType;
    QUrl FinalUrl; // the address that answered, after redirects
    // Where the publisher says the resource now lives: the address reached by the permanent
    // redirects (301, 308) that the transfer began with; empty when it began with none.
    QUrl PermanentUrl;
    QString ErrorText;

    // The value of the first header of the final response named name (any letter case), trimmed;
    // null when it has none.
    QByteArray HeaderValue(const QByteArray& name) const;
};

// One HTTP client (libcurl, opened at the first transfer and driven from the Qt event loop): an
// absolute GET of http or https addresses, optionally through an HTTP proxy (CONNECT for https),
// redirects to http or https followed up to five times, gzip and deflate decoded, the decoded body
// kept whole up to a fixed limit. Besides the system's certificates, https trusts those named by
// SSL_CERT_FILE and SSL_CERT_DIR when set. Every request names the program in its User-Agent. A
// transfer waits processing pending events, so the program keeps running while it downloads.
class HttpClient : public QObject
{
    Q_OBJECT
  public:
    static constexpr qint64 MaxBodyBytes = 16 * 1024 * 1024;
    static constexpr int MaxRedirects = 5;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // "Zarvane/<version> (+<the project's address>)".
    static QByteArray UserAgent();

    // Milliseconds without progress after which a transfer fails (60 s unless changed).
    void setTransferTimeout(int milliseconds) { timeout_ = milliseconds; }
    // Milliseconds after which a Get fails however the transfer goes (60 s unless changed).
    void setDeadline(int milliseconds) { deadline_ = milliseconds; }

    // The proxy for the next transfers: an HTTP proxy when useProxy is set, none otherwise.
    // Returns false (and the next transfer fails) when the port is not a number from 1 to 65535.
    bool setProxy(bool useProxy, const QByteArray& address, const QByteArray& port);

    // Fetches url and returns when the transfer has ended. headers are sent besides the client's
    // own, each a "Name: value" line.
    HttpResult Get(const QByteArray& url, const QList<QByteArray>& headers = {});

    // The text between a header block's first and second blank; empty when it has no second one.
    static QByteArray StatusOf(const QByteArray& header);

    // Ends the running transfer, if any; its Get returns a failed result.
    void Cancel();
    bool StillExecuting() const;

  private:
    struct Transfer;
    struct Watch;
    static int onSocket(void* easy, int socket, int what, void* client, void* socketData);
    static int onTimer(void* multi, long milliseconds, void* client);
    static size_t onBody(char* data, size_t size, size_t count, void* transfer);
    static size_t onHeader(char* data, size_t size, size_t count, void* transfer);
    void act(int socket, int events);
    void collect();
    void finish(Transfer& transfer, int code);
    void end(Transfer& transfer);
    // Opens libcurl and the client's multi handle at the first transfer.
    bool open(QString* error);

    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;
    QTimer* curlTimer_;
    QHash<int, Watch*> watches_;
    int timeout_ = 60000;
    int deadline_ = 60000;
    bool proxyValid_ = true;
    QByteArray proxy_; // "http://host:port", empty for none
    QString proxyName_;
    Transfer* current_ = nullptr;
};
