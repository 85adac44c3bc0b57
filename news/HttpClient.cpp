#include "news/HttpClient.h"

#include "Version.h"
#include "news/BodyInflater.h"
#include "news/CurlLibrary.h"
#include "platform/NestedLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

Q_LOGGING_CATEGORY(lcHttp, "zarvane.news.http", QtWarningMsg)

// The read and write notifiers of one socket; kept for the socket number when curl lets it go,
// since curl may hand the same number out again from inside a notifier's own signal.
struct HttpClient::Watch
{
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

struct HttpClient::Transfer
{
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QUrl requested;
    QByteArray body;
    std::unique_ptr<BodyInflater> inflater; // from the final response's first body byte
    QByteArray header;                      // the latest response's header block
    QUrl hop;                               // the address that gave the latest response
    QUrl permanent;                         // empty until a permanent redirect
    bool onlyPermanent = true;              // every redirect so far was permanent
    QByteArray location;
    int code = 0;
    bool stalled = false;
    bool expired = false;
    bool done = false;
    char error[CURL_ERROR_SIZE] = {};
    QTimer* idle = nullptr;
    HttpResult result;
};

namespace {

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

HttpResult failure(const QString& text)
{
    HttpResult result;
    result.ErrorText = text;
    return result;
}

QString tooLargeText()
{
    return QCoreApplication::translate("HttpClient", "The response is larger than 16 MiB");
}

// The types a reader of news asks for: feeds first, then XML, then pages.
constexpr char kAccept[] = "Accept: application/rss+xml, application/atom+xml, "
                           "application/xml;q=0.9, text/xml;q=0.9, text/html;q=0.8, */*;q=0.5";

// The certificates OpenSSL-based tools trust besides the system's. The folders of SSL_CERT_DIR
// join the system's folder (OpenSSL looks certificates up there by their subject hash, as those
// tools do); the file SSL_CERT_FILE names joins the system's bundle. The bundle is read once for
// each value of the variable, since it takes a while.
struct Trust
{
    QByteArray caPath;
    QByteArray bundle; // empty: the system's own
};

Trust trust(const CurlLibrary& curl)
{
    static const QByteArray systemPath = [&curl] {
        char* path = nullptr;
        CURL* probe = curl.easy_init();
        curl.easy_getinfo(probe, CURLINFO_CAPATH, &path);
        QByteArray result(path ? path : "");
        curl.easy_cleanup(probe);
        return result;
    }();
    Trust result;
    result.caPath = systemPath;
    const QByteArray dirs = qgetenv("SSL_CERT_DIR");
    if (!dirs.isEmpty())
        result.caPath += (result.caPath.isEmpty() ? "" : ":") + dirs;
    const QByteArray file = qgetenv("SSL_CERT_FILE");
    if (file.isEmpty())
        return result;
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> read;
    QMutexLocker lock(&mutex);
    auto known = read.constFind(file);
    if (known == read.cend()) {
        QByteArray bundle;
        char* systemFile = nullptr;
        CURL* probe = curl.easy_init();
        curl.easy_getinfo(probe, CURLINFO_CAINFO, &systemFile);
        const QString systemName = systemFile ? QFile::decodeName(systemFile) : QString();
        curl.easy_cleanup(probe);
        // Many systems name their own bundle there: that adds nothing, and a copy of it in
        // memory costs half a megabyte.
        const QFileInfo extraFile(QFile::decodeName(file));
        if (systemName.isEmpty() ||
            extraFile.canonicalFilePath() != QFileInfo(systemName).canonicalFilePath()) {
            QFile system(systemName);
            if (system.open(QIODevice::ReadOnly))
                bundle = system.readAll() + '\n';
            QFile extra(extraFile.filePath());
            if (extra.open(QIODevice::ReadOnly))
                bundle += extra.readAll();
            bundle.squeeze();
        }
        known = read.insert(file, bundle);
    }
    result.bundle = *known;
    return result;
}

// The start of curl's own explanation, one line.
QString detail(const CurlLibrary& curl, const char* error, CURLcode code)
{
    QString text = QString::fromUtf8(*error ? error : curl.easy_strerror(code)).simplified();
    return text;
}

} // namespace

namespace {

QByteArray headerValue(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

QByteArray HttpResult::HeaderValue(const QByteArray& name) const
{
    return headerValue(Header, name);
}

QByteArray HttpClient::StatusOf(const QByteArray& header)
{
    const qsizetype first = header.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : header.indexOf(' ', first + 1);
    if (second < 0)
        return {};
    return header.mid(first + 1, second - first - 1).trimmed();
}

QByteArray HttpClient::UserAgent()
{
    return QByteArrayLiteral("Zarvane/" ZARVANE_VERSION " (+" ZARVANE_PROJECT_URL ")");
}

HttpClient::HttpClient(QObject* parent) : QObject(parent), curlTimer_(new QTimer(this))
{
    curlTimer_->setSingleShot(true);
    connect(curlTimer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpClient::~HttpClient()
{
    Cancel();
    if (multi_)
        curl_->multi_cleanup(multi_);
    qDeleteAll(watches_);
}

bool HttpClient::open(QString* error)
{
    if (multi_)
        return true;
    curl_ = CurlLibrary::Get(error);
    if (!curl_)
        return false;
    multi_ = curl_->multi_init();
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpClient::onSocket);
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpClient::onTimer);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    return true;
}

int HttpClient::onSocket(void*, int socket, int what, void* client, void*)
{
    auto* self = static_cast<HttpClient*>(client);
    Watch*& watch = self->watches_[socket];
    if (!watch) {
        watch = new Watch;
        watch->read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        watch->write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
        connect(watch->read.get(), &QSocketNotifier::activated, self,
                [self, socket] { self->act(socket, CURL_CSELECT_IN); });
        connect(watch->write.get(), &QSocketNotifier::activated, self,
                [self, socket] { self->act(socket, CURL_CSELECT_OUT); });
    }
    watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

int HttpClient::onTimer(void*, long milliseconds, void* client)
{
    auto* self = static_cast<HttpClient*>(client);
    if (milliseconds < 0)
        self->curlTimer_->stop();
    else
        self->curlTimer_->start(int(milliseconds));
    return 0;
}

void HttpClient::act(int socket, int events)
{
    int running = 0;
    curl_->multi_socket_action(multi_, socket, events, &running);
    collect();
}

void HttpClient::collect()
{
    int left = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE && current_ && message->easy_handle == current_->easy)
            finish(*current_, message->data.result);
    }
}

bool HttpClient::setProxy(bool useProxy, const QByteArray& address, const QByteArray& port)
{
    proxy_.clear();
    proxyName_.clear();
    if (!useProxy) {
        proxyValid_ = true;
        return true;
    }
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    const QByteArray host = address.trimmed();
    proxyValid_ = ok && number >= 1 && number <= 65535 && !host.isEmpty();
    if (proxyValid_) {
        proxy_ = "http://" + host + ':' + QByteArray::number(number);
        proxyName_ = QCoreApplication::translate("HttpClient", "proxy %1:%2")
                         .arg(QString::fromLatin1(host))
                         .arg(number);
    }
    return proxyValid_;
}

size_t HttpClient::onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->idle->start();
    if (!transfer->inflater)
        transfer->inflater = std::make_unique<BodyInflater>(
            headerValue(transfer->header, "Content-Encoding"), MaxBodyBytes);
    // Returning less than was given ends the transfer with a write error.
    return transfer->inflater->Feed(data, qsizetype(bytes), transfer->body) ? bytes : 0;
}

// Every response of the transfer passes here, redirects included: its status line starts a new
// block.
size_t HttpClient::onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const QByteArray line(data, qsizetype(bytes));
    transfer->idle->start();
    if (line.startsWith("HTTP/")) {
        // The response before this one was a redirect that curl followed.
        if (isRedirect(transfer->code) && !transfer->location.isEmpty()) {
            transfer->hop =
                transfer->hop.resolved(QUrl::fromEncoded(transfer->location, QUrl::TolerantMode));
            transfer->onlyPermanent =
                transfer->onlyPermanent && (transfer->code == 301 || transfer->code == 308);
            if (transfer->onlyPermanent)
                transfer->permanent = transfer->hop;
        }
        transfer->header.clear();
        transfer->location.clear();
        transfer->code = HttpClient::StatusOf(line).toInt();
    } else if (line.left(9).compare("Location:", Qt::CaseInsensitive) == 0) {
        transfer->location = line.mid(9).trimmed();
    }
    if (line != "\r\n" && line != "\n")
        transfer->header += line.endsWith("\r\n") ? line : line.trimmed() + "\r\n";
    return bytes;
}

HttpResult HttpClient::Get(const QByteArray& url, const QList<QByteArray>& headers)
{
    // One transfer at a time on a client: a new one ends the one still running.
    Cancel();
    if (!proxyValid_)
        return failure(QCoreApplication::translate(
            "HttpClient", "The proxy server's address or port is not valid"));
    const QUrl target(QString::fromLatin1(url.trimmed()), QUrl::TolerantMode);
    if (!isWebUrl(target))
        return failure(QCoreApplication::translate("HttpClient", "Not an http or https address: %1")
                           .arg(QString::fromLatin1(url)));

    QString unavailable;
    if (!open(&unavailable))
        return failure(unavailable);

    QPointer<HttpClient> self(this);
    Transfer transfer;
    transfer.requested = target;
    transfer.hop = target;
    CURL* easy = curl_->easy_init();
    transfer.easy = easy;
    const QByteArray address = target.toEncoded();
    curl_->easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, long(MaxRedirects));
    // Asked for through curl, decoded here; the limit holds for the decoded body.
    curl_->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_->easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBodyBytes));
    const QByteArray agent = UserAgent();
    curl_->easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    transfer.headers = curl_->slist_append(transfer.headers, kAccept);
    for (const QByteArray& header : headers)
        transfer.headers = curl_->slist_append(transfer.headers, header.constData());
    curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    // The settings' proxy or none: never one from the environment.
    curl_->easy_setopt(easy, CURLOPT_PROXY, proxy_.constData());
    curl_->easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_->easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const Trust tls = trust(*curl_);
    if (!tls.caPath.isEmpty())
        curl_->easy_setopt(easy, CURLOPT_CAPATH, tls.caPath.constData());
    curl_blob bundle{const_cast<char*>(tls.bundle.constData()), size_t(tls.bundle.size()),
                     CURL_BLOB_NOCOPY};
    if (!tls.bundle.isEmpty())
        curl_->easy_setopt(easy, CURLOPT_CAINFO_BLOB, &bundle);
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_->easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    // The time-out restarts with every byte; the deadline holds for the whole Get, redirects
    // included, so a server that drips cannot keep it going.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(timeout_);
    transfer.idle = &idle;
    connect(&idle, &QTimer::timeout, this, [this, &transfer] {
        transfer.stalled = true;
        finish(transfer, CURLE_OPERATION_TIMEDOUT);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this, &transfer] {
        transfer.expired = true;
        finish(transfer, CURLE_OPERATION_TIMEDOUT);
    });
    current_ = &transfer;
    idle.start();
    deadline.start(deadline_);
    curl_->multi_add_handle(multi_, easy);
    {
        const NestedLoop loop([self] {
            if (self)
                self->Cancel();
        });
        while (!transfer.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (self && current_ == &transfer)
        current_ = nullptr;
    if (!transfer.result.Ok)
        qCDebug(lcHttp) << "transfer failed:" << transfer.result.ErrorText;
    return std::move(transfer.result);
}

void HttpClient::finish(Transfer& transfer, int code)
{
    // A deadline may fall due in the same round of events as the end it no longer matters to.
    if (transfer.done)
        return;
    const QString host = transfer.hop.host();
    const QString& proxyName = proxyName_;
    // Through a proxy, the connection is the proxy's.
    const QString peer = proxy_.isEmpty() ? host : proxyName;
    long connectCode = 0;
    curl_->easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    long osError = 0;
    curl_->easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osError);
    const auto failed = [&transfer](const QString& text) { transfer.result = failure(text); };
    const bool decoded = code != CURLE_OK || !transfer.inflater || transfer.inflater->Finish();
    if ((transfer.inflater && transfer.inflater->TooLarge()) || code == CURLE_FILESIZE_EXCEEDED) {
        failed(tooLargeText());
    } else if (transfer.expired) {
        failed(QCoreApplication::translate("HttpClient", "No complete response within %1 s")
                   .arg(deadline_ / 1000.0));
    } else if (transfer.stalled) {
        failed(QCoreApplication::translate("HttpClient", "%1: no answer in time").arg(peer));
    } else if (!decoded || (code == CURLE_WRITE_ERROR && transfer.inflater)) {
        failed(host + QStringLiteral(": ") + transfer.inflater->ErrorText());
    } else if (code == CURLE_OK && !proxy_.isEmpty() && transfer.code == 407) {
        failed(QCoreApplication::translate("HttpClient", "%1 asks for a password").arg(proxyName));
    } else if (code == CURLE_OK) {
        HttpResult& result = transfer.result;
        result.Ok = true;
        result.Body = std::move(transfer.body);
        result.Header = std::move(transfer.header);
        result.Status = StatusOf(result.Header);
        result.ContentType = result.HeaderValue("Content-Type");
        char* effective = nullptr;
        curl_->easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
        result.FinalUrl = QUrl::fromEncoded(effective, QUrl::TolerantMode);
        result.PermanentUrl = transfer.permanent;
    } else {
        switch (code) {
        case CURLE_COULDNT_CONNECT:
            if (osError == ECONNREFUSED)
                failed(proxy_.isEmpty()
                           ? QCoreApplication::translate("HttpClient", "%1: connection refused")
                                 .arg(host)
                           : QCoreApplication::translate("HttpClient", "%1 refused the connection")
                                 .arg(proxyName));
            else
                failed(
                    QCoreApplication::translate("HttpClient", "%1: could not connect").arg(peer));
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            failed(QCoreApplication::translate("HttpClient", "%1: host not found").arg(host));
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            failed(QCoreApplication::translate("HttpClient", "%1: host not found").arg(proxyName));
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            failed(QCoreApplication::translate("HttpClient", "Too many redirects"));
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            failed(QCoreApplication::translate(
                "HttpClient", "Redirected to an address that is not http or https"));
            break;
        case CURLE_PARTIAL_FILE:
            failed(QCoreApplication::translate("HttpClient", "%1: the response was cut short")
                       .arg(host));
            break;
        case CURLE_BAD_CONTENT_ENCODING:
            failed(QCoreApplication::translate("HttpClient",
                                               "%1: the compressed response could not be decoded")
                       .arg(host));
            break;
        case CURLE_GOT_NOTHING:
            failed(QCoreApplication::translate("HttpClient", "%1: the server closed the connection")
                       .arg(host));
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            failed(QCoreApplication::translate("HttpClient",
                                               "%1: the server's certificate is not trusted")
                       .arg(host));
            break;
        default:
            if (connectCode == 407)
                failed(QCoreApplication::translate("HttpClient", "%1 asks for a password")
                           .arg(proxyName));
            else
                failed(host + QStringLiteral(": ") +
                       detail(*curl_, transfer.error, CURLcode(code)));
        }
    }
    end(transfer);
}

void HttpClient::end(Transfer& transfer)
{
    transfer.idle->stop();
    curl_->multi_remove_handle(multi_, transfer.easy);
    curl_->easy_cleanup(transfer.easy);
    curl_->slist_free_all(transfer.headers);
    transfer.easy = nullptr;
    transfer.headers = nullptr;
    transfer.done = true;
    if (current_ == &transfer)
        current_ = nullptr;
}

void HttpClient::Cancel()
{
    Transfer* transfer = current_;
    if (!transfer)
        return;
    transfer->result =
        failure(QCoreApplication::translate("HttpClient", "The transfer was cancelled"));
    end(*transfer);
}

bool HttpClient::StillExecuting() const
{
    return current_ != nullptr;
}
