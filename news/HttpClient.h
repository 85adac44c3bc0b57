#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QProcess>

struct FetchResult;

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

// One HTTP client: an absolute GET of http or https addresses, optionally through an HTTP proxy
// (CONNECT for https), redirects to http or https followed up to five times, gzip and deflate
// decoded, the decoded body kept whole up to a fixed limit. Besides the system's certificates,
// https trusts those named by SSL_CERT_FILE and SSL_CERT_DIR when set. Every request names the
// program in its User-Agent. A transfer waits processing pending events, so the program keeps
// running while it downloads.
// Each Get runs in a helper process of its own (zarvane-fetch, libcurl), so that the program never
// maps libcurl and the TLS, IDN, LDAP and SSH libraries under it, which could not be unloaded
// again. The helper lies in the package's libexec folder, found from the program's own folder
// (the build tree keeps the same layout); one that cannot be started, crashes or answers nonsense
// gives a failed Get.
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
    // The value of the first header of the block named name (any letter case), trimmed; null
    // when it has none.
    static QByteArray HeaderValueOf(const QByteArray& header, const QByteArray& name);

    // Ends the running transfer, if any; its Get returns a failed result.
    void Cancel();
    bool StillExecuting() const;

  private:
    struct Transfer;
    HttpResult outcome(const Transfer& transfer, int exitCode, QProcess::ExitStatus status) const;
    HttpResult worded(const FetchResult& fetched) const;
    void finish(Transfer& transfer, HttpResult result);

    int timeout_ = 60000;
    int deadline_ = 60000;
    bool proxyValid_ = true;
    QByteArray proxy_; // "http://host:port", empty for none
    QString proxyName_;
    Transfer* current_ = nullptr;
};

// For tests: transfers start the program at path instead of the transfer helper while the guard
// lives.
class ScopedFetchProgramForTesting
{
  public:
    explicit ScopedFetchProgramForTesting(const QString& path);
    ~ScopedFetchProgramForTesting();
    ScopedFetchProgramForTesting(const ScopedFetchProgramForTesting&) = delete;
    ScopedFetchProgramForTesting& operator=(const ScopedFetchProgramForTesting&) = delete;

  private:
    QString previous_;
};
