// What the client and its transfer helper share: reading header blocks and the User-Agent.
#include "news/HttpClient.h"

#include "Version.h"

QByteArray HttpClient::HeaderValueOf(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray HttpResult::HeaderValue(const QByteArray& name) const
{
    return HttpClient::HeaderValueOf(Header, name);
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
