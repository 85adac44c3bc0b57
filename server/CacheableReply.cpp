#include "server/CacheableReply.h"

#include <QCryptographicHash>
#include <QList>

#include <memory>

namespace {

// If-None-Match compares weakly: W/"x" names the same representation as "x".
bool Names(const QByteArray& ifNoneMatch, const QByteArray& tag)
{
    for (QByteArray candidate : ifNoneMatch.split(',')) {
        candidate = candidate.trimmed();
        if (candidate.startsWith("W/"))
            candidate = candidate.mid(2);
        if (candidate == "*" || candidate == tag)
            return true;
    }
    return false;
}

size_t EncodedLength(const QByteArray& body, httplib::detail::EncodingType encoding)
{
    std::unique_ptr<httplib::detail::compressor> compressor;
    if (encoding == httplib::detail::EncodingType::Gzip)
        compressor = std::make_unique<httplib::detail::gzip_compressor>();
    else if (encoding == httplib::detail::EncodingType::Brotli)
        compressor = std::make_unique<httplib::detail::brotli_compressor>();
    else
        return size_t(body.size());
    size_t length = 0;
    compressor->compress(body.constData(), size_t(body.size()), true,
                         [&length](const char*, size_t part) {
                             length += part;
                             return true;
                         });
    return length;
}

} // namespace

void ReplyCacheable(const httplib::Request& request, httplib::Response& response,
                    const QByteArray& body, const char* type, Audience audience, int maxAgeSeconds)
{
    response.set_content(body.toStdString(), type);
    QByteArray tag = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(32);
    const auto encoding = httplib::detail::encoding_type(request, response);
    switch (encoding) {
    case httplib::detail::EncodingType::Gzip:
        tag += "-gzip";
        break;
    case httplib::detail::EncodingType::Brotli:
        tag += "-br";
        break;
    default:
        break;
    }
    tag = '"' + tag + '"';
    response.set_header("ETag", tag.toStdString());
    response.set_header("Vary", "Accept-Encoding");
    response.set_header("Cache-Control", audience == Audience::Personal
                                             ? std::string("private, no-cache")
                                             : "public, max-age=" + std::to_string(maxAgeSeconds));
    if (Names(QByteArray::fromStdString(request.get_header_value("If-None-Match")), tag)) {
        response.status = 304;
        response.body.clear();
        // The length the 200 would have, as a 304 may only state that one.
        response.set_header("Content-Length", std::to_string(EncodedLength(body, encoding)));
    }
}
