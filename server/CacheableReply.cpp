#include "server/CacheableReply.h"

#include <QCryptographicHash>
#include <QList>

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

} // namespace

void ReplyCacheable(const httplib::Request& request, httplib::Response& response,
                    const QByteArray& body, const char* type, Audience audience,
                    int maxAgeSeconds)
{
    response.set_content(body.toStdString(), type);
    QByteArray tag = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(32);
    switch (httplib::detail::encoding_type(request, response)) {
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
    response.set_header("Cache-Control",
                        audience == Audience::Personal
                            ? std::string("private, no-cache")
                            : "public, max-age=" + std::to_string(maxAgeSeconds));
    if (Names(QByteArray::fromStdString(request.get_header_value("If-None-Match")), tag)) {
        response.status = 304;
        response.body.clear();
    }
}
