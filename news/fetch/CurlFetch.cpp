/*
 * Runs one GET on a libcurl multi handle and turns its end into a FetchResult. While the loop in
 * CurlFetch drives the transfer, onHeader follows the responses and redirects and onBody passes
 * the body through a BodyInflater; both write to one Transfer, which also carries the time of the
 * last byte for the stall check. After the loop the inflater's fault, the two time limits and
 * curl's own code are weighed in a fixed order to choose the outcome.
 */
#include "news/fetch/CurlFetch.h"

#include "news/HttpClient.h"
#include "news/fetch/BodyInflater.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer
{
    QByteArray body;
    std::unique_ptr<BodyInflater> inflater; // from the final response's first body byte
    QByteArray header;                      // the latest response's header block
    QUrl hop;                               // the address that gave the latest response
    QUrl permanent;                         // empty until a permanent redirect
    bool onlyPermanent = true;              // every redirect so far was permanent
    QByteArray location;
    int code = 0;
    Clock::time_point progress; // the last byte
    char error[CURL_ERROR_SIZE] = {};
};

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// The types a reader of news asks for: feeds first, then XML, then pages.
constexpr char kAccept[] = "Accept: application/rss+xml, application/atom+xml, "
                           "application/xml;q=0.9, text/xml;q=0.9, text/html;q=0.8, */*;q=0.5";

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->progress = Clock::now();
    // Made this late because the encoding is read from the header block, which onHeader has filled
    // by the time body bytes come.
    if (!transfer->inflater)
        transfer->inflater = std::make_unique<BodyInflater>(
            HttpClient::HeaderValueOf(transfer->header, "Content-Encoding"),
            HttpClient::MaxBodyBytes);
    // Returning less than was given ends the transfer with a write error.
    return transfer->inflater->Feed(data, qsizetype(bytes), transfer->body) ? bytes : 0;
}

// Every response of the transfer passes here, redirects included: its status line starts a new
// block.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const QByteArray line(data, qsizetype(bytes));
    transfer->progress = Clock::now();
    if (line.startsWith("HTTP/")) {
        // The response before this one was a redirect that curl followed.
        if (isRedirect(transfer->code) && !transfer->location.isEmpty()) {
            // Resolved against the address that sent it, since a Location may be relative: "/rss"
            // keeps the scheme and host of the hop.
            transfer->hop =
                transfer->hop.resolved(QUrl::fromEncoded(transfer->location, QUrl::TolerantMode));
            // One temporary redirect ends the permanent run for good. With 301 to B, 302 to C and
            // 301 to D, permanent stays at B while hop goes on to D.
            transfer->onlyPermanent =
                transfer->onlyPermanent && (transfer->code == 301 || transfer->code == 308);
            if (transfer->onlyPermanent)
                transfer->permanent = transfer->hop;
        }
        // Emptied here so that the header block and Location left at the end belong to the last
        // response alone, not to a redirect before it.
        transfer->header.clear();
        transfer->location.clear();
        transfer->code = HttpClient::StatusOf(line).toInt();
    } else if (line.left(9).compare("Location:", Qt::CaseInsensitive) == 0) {
        transfer->location = line.mid(9).trimmed();
    }
    // The blank line that ends a block is left out, and a line that ends otherwise is given
    // "\r\n", so the stored block has one form of line end.
    if (line != "\r\n" && line != "\n")
        transfer->header += line.endsWith("\r\n") ? line : line.trimmed() + "\r\n";
    return bytes;
}

// The certificates OpenSSL-based tools trust besides the system's. The folders of SSL_CERT_DIR
// join the system's folder (OpenSSL looks certificates up there by their subject hash, as those
// tools do); the file SSL_CERT_FILE names joins the system's bundle.
struct Trust
{
    QByteArray caPath;
    QByteArray bundle; // empty: the system's own
};

// Works out which certificates to add for this handle. It asks the handle for curl's built-in
// paths, so it runs before CurlFetch sets a path of its own. An empty caPath or bundle leaves
// curl's default in place.
Trust trust(CURL* easy, const FetchRequest& request)
{
    Trust result;
    char* systemPath = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAPATH, &systemPath);
    result.caPath = systemPath ? systemPath : "";
    if (!request.CertDirs.isEmpty())
        result.caPath += (result.caPath.isEmpty() ? "" : ":") + request.CertDirs;
    if (request.CertFile.isEmpty())
        return result;
    char* systemFile = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &systemFile);
    const QString systemName = systemFile ? QFile::decodeName(systemFile) : QString();
    // Many systems name their own bundle there: that adds nothing.
    const QFileInfo extraFile(QFile::decodeName(request.CertFile));
    if (!systemName.isEmpty() &&
        extraFile.canonicalFilePath() == QFileInfo(systemName).canonicalFilePath())
        return result;
    QFile system(systemName);
    // A bundle given to curl as a blob takes the place of its bundle file, so the system's
    // certificates are copied in first. The added newline keeps the last line of one file from
    // running into the first line of the next.
    if (system.open(QIODevice::ReadOnly))
        result.bundle = system.readAll() + '\n';
    QFile extra(extraFile.filePath());
    if (extra.open(QIODevice::ReadOnly))
        result.bundle += extra.readAll();
    return result;
}

// Translates the inflater's fault for the caller. Undecodable is also the answer when no fault was
// recorded, so a failure that reaches this point does not look like a success.
FetchOutcome inflaterOutcome(const BodyInflater& inflater)
{
    switch (inflater.fault()) {
    case BodyInflater::Fault::UnknownEncoding:
        return FetchOutcome::UnknownEncoding;
    case BodyInflater::Fault::CutShort:
        return FetchOutcome::CompressedCutShort;
    case BodyInflater::Fault::TooLarge:
        return FetchOutcome::TooLarge;
    case BodyInflater::Fault::None:
    case BodyInflater::Fault::Undecodable:
        break;
    }
    return FetchOutcome::Undecodable;
}

// Maps the curl codes that have an outcome of their own. The rest become Other, for which
// CurlFetch checks for a proxy's 407 and adds curl's explanation. The system's error number tells
// a refused connection from one that could not be made for another reason.
FetchOutcome curlOutcome(CURLcode code, long osError, bool proxied)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return osError == ECONNREFUSED ? FetchOutcome::Refused : FetchOutcome::NoConnection;
    case CURLE_COULDNT_RESOLVE_HOST:
        return FetchOutcome::HostNotFound;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return proxied ? FetchOutcome::ProxyNotFound : FetchOutcome::HostNotFound;
    case CURLE_TOO_MANY_REDIRECTS:
        return FetchOutcome::TooManyRedirects;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return FetchOutcome::NotWeb;
    case CURLE_PARTIAL_FILE:
        return FetchOutcome::CutShort;
    case CURLE_BAD_CONTENT_ENCODING:
        return FetchOutcome::BadEncoding;
    case CURLE_GOT_NOTHING:
        return FetchOutcome::ServerClosed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return FetchOutcome::Untrusted;
    default:
        return FetchOutcome::Other;
    }
}

} // namespace

// Blocks until the transfer ends or one of its two time limits passes. The handle keeps pointers
// to transfer, tls.bundle and headers, so these must stay alive and in place until the handle is
// cleaned up.
FetchResult CurlFetch(const FetchRequest& request)
{
    Transfer transfer;
    transfer.hop = QUrl::fromEncoded(request.Url, QUrl::TolerantMode);
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_easy_setopt(easy, CURLOPT_URL, request.Url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(HttpClient::MaxRedirects));
    // Asked for through curl, decoded here; the limit holds for the decoded body.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // Stops a response whose declared length is already over the limit before its body is read;
    // the inflater catches bodies that declare none or grow past it when decoded.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(HttpClient::MaxBodyBytes));
    const QByteArray agent = HttpClient::UserAgent();
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    curl_slist* headers = curl_slist_append(nullptr, kAccept);
    for (const QByteArray& header : request.Headers)
        headers = curl_slist_append(headers, header.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // The settings' proxy or none: never one from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, request.Proxy.constData());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    // Otherwise a proxy's answer to CONNECT would pass through onHeader and be taken for a
    // response of the site. Its status is read below from CURLINFO_HTTP_CONNECTCODE instead.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const Trust tls = trust(easy, request);
    if (!tls.caPath.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAPATH, tls.caPath.constData());
    // Not copied by curl: it reads the certificates straight from tls.bundle during the transfer.
    curl_blob bundle{const_cast<char*>(tls.bundle.constData()), size_t(tls.bundle.size()),
                     CURL_BLOB_NOCOPY};
    if (!tls.bundle.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &bundle);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    // The time-out restarts with every byte; the deadline holds for the whole transfer,
    // redirects included, so a server that drips cannot keep it going.
    const auto timeout = std::chrono::milliseconds(request.TransferTimeout);
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.Deadline);
    transfer.progress = Clock::now();
    bool stalled = false;
    bool expired = false;
    curl_multi_add_handle(multi, easy);
    for (int running = 1;;) {
        curl_multi_perform(multi, &running);
        // Tested before the clock, so a transfer that finishes just as a limit passes still counts
        // as finished.
        if (!running)
            break;
        const Clock::time_point now = Clock::now();
        stalled = now >= transfer.progress + timeout;
        expired = now >= deadline;
        if (stalled || expired)
            break;
        // Sleeps until the nearer limit or until there is traffic. With a time-out of 30 s, a
        // deadline of 60 s and the last byte at 50 s, the wait ends at 60 s, not 80 s. Rounding up
        // keeps a rest of 0.4 ms from becoming 0 and spinning the loop.
        const auto wait = std::min(transfer.progress + timeout, deadline) - now;
        curl_multi_poll(multi, nullptr, 0,
                        int(std::chrono::ceil<std::chrono::milliseconds>(wait).count()), nullptr);
    }
    // Stands when the loop left early: no result of curl's is taken once the transfer has stalled
    // or expired.
    CURLcode code = CURLE_OPERATION_TIMEDOUT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy && !stalled && !expired)
            code = message->data.result;

    FetchResult result;
    result.Host = transfer.hop.host().toUtf8();
    const bool proxied = !request.Proxy.isEmpty();
    long connectCode = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    long osError = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
    BodyInflater* inflater = transfer.inflater.get();
    // Finish is asked only after curl reports success, since a broken transfer has its own reason.
    // A false result implies that an inflater exists, which the branch that dereferences it relies
    // on.
    const bool decoded = code != CURLE_OK || !inflater || inflater->Finish();
    // The order matters: a body over the limit also ends in CURLE_WRITE_ERROR, and a time limit
    // leaves CURLE_OPERATION_TIMEDOUT in code, so these cases are settled before code is looked at
    // by itself.
    if ((inflater && inflater->TooLarge()) || code == CURLE_FILESIZE_EXCEEDED) {
        result.Outcome = FetchOutcome::TooLarge;
    } else if (expired) {
        result.Outcome = FetchOutcome::Expired;
    } else if (stalled) {
        result.Outcome = FetchOutcome::Stalled;
    } else if (!decoded || (code == CURLE_WRITE_ERROR && inflater)) {
        result.Outcome = inflaterOutcome(*inflater);
        result.Detail = inflater->Encoding();
    } else if (code == CURLE_OK && proxied && transfer.code == 407) {
        // A proxy that wants a password answers a plain http request with 407 as an ordinary
        // response. For https the CONNECT fails instead, and connectCode shows it in the last
        // branch.
        result.Outcome = FetchOutcome::ProxyPassword;
    } else if (code == CURLE_OK) {
        // Ok means that a whole response came, whatever its status: a 404 ends here too, and the
        // caller judges it from the header.
        result.Outcome = FetchOutcome::Ok;
        result.Body = std::move(transfer.body);
        result.Header = std::move(transfer.header);
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        // Copied now, because the string belongs to the handle and goes with it.
        result.FinalUrl = effective ? effective : "";
        result.PermanentUrl = transfer.permanent.toEncoded();
    } else {
        result.Outcome = curlOutcome(code, osError, proxied);
        if (result.Outcome == FetchOutcome::Other && connectCode == 407)
            result.Outcome = FetchOutcome::ProxyPassword;
        // The start of curl's own explanation, one line.
        result.Detail =
            QByteArray(*transfer.error ? transfer.error : curl_easy_strerror(code)).simplified();
    }
    // The handle leaves the multi handle before either is cleaned up, and the header list is freed
    // last because curl uses it without copying.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return result;
}
