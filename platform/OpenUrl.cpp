#include "platform/OpenUrl.h"

#include <QDesktopServices>

QUrl WebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

bool OpenWebLink(const QString& link)
{
    const QUrl url = WebLink(link);
    return url.isValid() && QDesktopServices::openUrl(url);
}

QUrl MailLink(const QByteArray& address, const QByteArray& subject)
{
    // '@' is the only delimiter an address needs; everything else that could end the address
    // ('?', '&', ',', '#', '%', blanks) stays encoded.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@") +
                                 "?subject=" + QUrl::toPercentEncoding(subject),
                             QUrl::StrictMode);
}

bool OpenMailLink(const QByteArray& address, const QByteArray& subject)
{
    const QUrl url = MailLink(address, subject);
    return url.isValid() && QDesktopServices::openUrl(url);
}
