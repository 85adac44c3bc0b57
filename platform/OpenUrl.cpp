#include "platform/OpenUrl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProcess>

Q_LOGGING_CATEGORY(lcOpener, "zarvane.links", QtWarningMsg)

QUrl WebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    // A user name before the host ("http://bank.example.com@127.0.0.1/") makes a link look as if
    // it led elsewhere: such links are never opened.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}

QString DroppedWebLink(const QMimeData* data)
{
    QUrl url;
    if (data->hasUrls() && !data->urls().isEmpty())
        url = WebLink(data->urls().first().toString(QUrl::FullyEncoded));
    else if (data->hasText())
        url = WebLink(data->text());
    return url.isValid() ? QString::fromUtf8(url.toEncoded()) : QString();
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

void OpenLocalFile(const QString& path, std::function<void(const QString& cause)> failed)
{
    RunDesktopOpener(QUrl::fromLocalFile(path).toString(), std::move(failed));
}

void RunDesktopOpener(const QString& target, std::function<void(const QString& cause)> report)
{
    auto failed = [target, report](const QString& cause) {
        qCDebug(lcOpener) << target << "not opened:" << cause;
        report(cause);
    };
    // Run here rather than through QDesktopServices, which only tells whether xdg-open started,
    // not whether it found anything to show the file with.
    auto* opener = new QProcess(QCoreApplication::instance());
    // What xdg-open says while it looks for a program is for the debug log, not the terminal.
    opener->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(opener, &QProcess::readyRead, opener, [opener] {
        while (opener->canReadLine())
            qCDebug(lcOpener).noquote() << "xdg-open:" << opener->readLine().trimmed();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         failed(QCoreApplication::translate(
                             "OpenUrl", "xdg-open, which opens it, cannot be started"));
                         opener->deleteLater();
                     });
    QObject::connect(
        opener, &QProcess::finished, opener,
        [opener, failed](int code, QProcess::ExitStatus status) {
            if (const QByteArray rest = opener->readAll().trimmed(); !rest.isEmpty())
                qCDebug(lcOpener).noquote() << "xdg-open:" << rest;
            // xdg-open's status 3: no program for the file was found.
            if (status != QProcess::NormalExit)
                failed(QCoreApplication::translate("OpenUrl", "xdg-open ended abnormally"));
            else if (code == 3)
                failed(QCoreApplication::translate("OpenUrl", "no browser was found"));
            else if (code != 0)
                failed(QCoreApplication::translate("OpenUrl", "xdg-open failed (status %1)")
                           .arg(code));
            opener->deleteLater();
        });
    opener->start(QStringLiteral("xdg-open"), {target});
}
