#include "news/HttpClient.h"

#include "news/fetch/FetchMessage.h"
#include "platform/NestedLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHttp, "zarvane.news.http", QtWarningMsg)

struct HttpClient::Transfer
{
    QProcess helper;
    QByteArray output;
    QTimer deadline;
    bool done = false;
    HttpResult result;
};

namespace {

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

HttpResult failure(const QString& text)
{
    HttpResult result;
    result.ErrorText = text;
    return result;
}

// A whole body, its header block and the framing; more is no result of the helper's.
constexpr qsizetype kMaxResultBytes = HttpClient::MaxBodyBytes + 4 * 1024 * 1024;

QString& overriddenProgram()
{
    static QString program;
    return program;
}

QString fetchProgram()
{
    if (!overriddenProgram().isEmpty())
        return overriddenProgram();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" ZARVANE_FETCH_FROM_BINDIR "/zarvane-fetch"));
}

} // namespace

ScopedFetchProgramForTesting::ScopedFetchProgramForTesting(const QString& path)
    : previous_(std::exchange(overriddenProgram(), path))
{
}

ScopedFetchProgramForTesting::~ScopedFetchProgramForTesting()
{
    overriddenProgram() = previous_;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient()
{
    Cancel();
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

    FetchRequest request;
    request.Url = target.toEncoded();
    request.Headers = headers;
    request.Proxy = proxy_;
    request.TransferTimeout = timeout_;
    request.Deadline = deadline_;
    request.CertFile = qgetenv("SSL_CERT_FILE");
    request.CertDirs = qgetenv("SSL_CERT_DIR");

    QPointer<HttpClient> self(this);
    Transfer transfer;
    QProcess& helper = transfer.helper;
    helper.setProgram(fetchProgram());
    // What the helper says on its error channel is for whoever runs the program.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&helper, &QProcess::readyReadStandardOutput, this, [this, &transfer] {
        transfer.output += transfer.helper.readAllStandardOutput();
        if (transfer.output.size() > kMaxResultBytes)
            finish(transfer, failure(QCoreApplication::translate(
                                 "HttpClient", "The transfer helper gave a malformed result")));
    });
    connect(&helper, &QProcess::errorOccurred, this, [this, &transfer](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(transfer,
                   failure(QCoreApplication::translate("HttpClient",
                                                       "The transfer helper %1 could not be "
                                                       "started: %2")
                               .arg(transfer.helper.program(), transfer.helper.errorString())));
    });
    connect(&helper, &QProcess::finished, this,
            [this, &transfer](int exitCode, QProcess::ExitStatus status) {
                transfer.output += transfer.helper.readAllStandardOutput();
                finish(transfer, outcome(transfer, exitCode, status));
            });
    // The helper keeps the deadline too; this one holds even when the helper hangs.
    transfer.deadline.setSingleShot(true);
    connect(&transfer.deadline, &QTimer::timeout, this, [this, &transfer] {
        FetchResult expired;
        expired.Outcome = FetchOutcome::Expired;
        finish(transfer, worded(expired));
    });
    current_ = &transfer;
    transfer.deadline.start(deadline_);
    helper.start(QIODevice::ReadWrite);
    if (!transfer.done) {
        helper.write(request.Encode());
        helper.closeWriteChannel();
    }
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
    // Ended early: gone at once, and reaped here rather than inside one of its own signals.
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
    }
    if (!transfer.result.Ok)
        qCDebug(lcHttp) << "transfer failed:" << transfer.result.ErrorText;
    return std::move(transfer.result);
}

HttpResult HttpClient::outcome(const Transfer& transfer, int exitCode,
                               QProcess::ExitStatus status) const
{
    if (status == QProcess::CrashExit)
        return failure(QCoreApplication::translate("HttpClient", "The transfer helper crashed"));
    if (exitCode != 0)
        return failure(
            QCoreApplication::translate("HttpClient", "The transfer helper ended with status %1")
                .arg(exitCode));
    const std::optional<FetchResult> fetched = FetchResult::Decode(transfer.output);
    if (!fetched)
        return failure(QCoreApplication::translate("HttpClient",
                                                   "The transfer helper gave a malformed result"));
    return worded(*fetched);
}

HttpResult HttpClient::worded(const FetchResult& fetched) const
{
    const QString host = QString::fromUtf8(fetched.Host);
    // Through a proxy, the connection is the proxy's.
    const QString peer = proxy_.isEmpty() ? host : proxyName_;
    const auto decoding = [&host](const QString& text) { return failure(host + ": " + text); };
    switch (fetched.Outcome) {
    case FetchOutcome::Ok: {
        HttpResult result;
        result.Ok = true;
        result.Body = fetched.Body;
        result.Header = fetched.Header;
        result.Status = StatusOf(result.Header);
        result.ContentType = result.HeaderValue("Content-Type");
        result.FinalUrl = QUrl::fromEncoded(fetched.FinalUrl, QUrl::TolerantMode);
        result.PermanentUrl = QUrl::fromEncoded(fetched.PermanentUrl, QUrl::TolerantMode);
        return result;
    }
    case FetchOutcome::TooLarge:
        return failure(
            QCoreApplication::translate("HttpClient", "The response is larger than 16 MiB"));
    case FetchOutcome::Expired:
        return failure(QCoreApplication::translate("HttpClient", "No complete response within %1 s")
                           .arg(deadline_ / 1000.0));
    case FetchOutcome::Stalled:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: no answer in time").arg(peer));
    case FetchOutcome::UnknownEncoding:
        return decoding(QCoreApplication::translate("BodyInflater",
                                                    "The response's encoding \"%1\" is not known")
                            .arg(QString::fromLatin1(fetched.Detail)));
    case FetchOutcome::Undecodable:
        return decoding(QCoreApplication::translate(
            "BodyInflater", "The compressed response could not be decoded"));
    case FetchOutcome::CompressedCutShort:
        return decoding(
            QCoreApplication::translate("BodyInflater", "The compressed response was cut short"));
    case FetchOutcome::ProxyPassword:
        return failure(
            QCoreApplication::translate("HttpClient", "%1 asks for a password").arg(proxyName_));
    case FetchOutcome::Refused:
        return failure(
            proxy_.isEmpty()
                ? QCoreApplication::translate("HttpClient", "%1: connection refused").arg(host)
                : QCoreApplication::translate("HttpClient", "%1 refused the connection")
                      .arg(proxyName_));
    case FetchOutcome::NoConnection:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: could not connect").arg(peer));
    case FetchOutcome::HostNotFound:
        return failure(QCoreApplication::translate("HttpClient", "%1: host not found").arg(host));
    case FetchOutcome::ProxyNotFound:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: host not found").arg(proxyName_));
    case FetchOutcome::TooManyRedirects:
        return failure(QCoreApplication::translate("HttpClient", "Too many redirects"));
    case FetchOutcome::NotWeb:
        return failure(QCoreApplication::translate(
            "HttpClient", "Redirected to an address that is not http or https"));
    case FetchOutcome::CutShort:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: the response was cut short").arg(host));
    case FetchOutcome::BadEncoding:
        return failure(QCoreApplication::translate(
                           "HttpClient", "%1: the compressed response could not be decoded")
                           .arg(host));
    case FetchOutcome::ServerClosed:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: the server closed the connection")
                .arg(host));
    case FetchOutcome::Untrusted:
        return failure(
            QCoreApplication::translate("HttpClient", "%1: the server's certificate is not trusted")
                .arg(host));
    case FetchOutcome::Other:
        break;
    }
    return failure(host + QStringLiteral(": ") + QString::fromUtf8(fetched.Detail));
}

void HttpClient::finish(Transfer& transfer, HttpResult result)
{
    // The deadline may fall due in the same round of events as the end it no longer matters to.
    if (transfer.done)
        return;
    transfer.result = std::move(result);
    transfer.done = true;
    transfer.deadline.stop();
    QObject::disconnect(&transfer.helper, nullptr, this, nullptr);
    transfer.helper.kill();
    if (current_ == &transfer)
        current_ = nullptr;
}

void HttpClient::Cancel()
{
    if (Transfer* transfer = current_)
        finish(*transfer,
               failure(QCoreApplication::translate("HttpClient", "The transfer was cancelled")));
}

bool HttpClient::StillExecuting() const
{
    return current_ != nullptr;
}
