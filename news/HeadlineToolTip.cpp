#include "news/HeadlineToolTip.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace {

// A tooltip does not wrap plain text: a long description would run across the screen.
QString brokenIntoLines(const QString& text)
{
    QString out, line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > ToolTipLine) {
            out += line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line;
}

} // namespace

QString HeadlineToolTip(const QString& headline, const QString& source, const QString& arrived,
                        const QString& link, const QString& description)
{
    const QString shown =
        description.isEmpty() ? headline : headline + u'\n' + brokenIntoLines(description);
    QString tip = QCoreApplication::translate("HeadlineToolTip", "%1\n%2, arrived %3")
                      .arg(shown, source, arrived);
    // "http://bank.example.com@127.0.0.1/" leads to 127.0.0.1: the part before "@" is a user name.
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    if (!url.userInfo().isEmpty())
        tip += u'\n' + QCoreApplication::translate("HeadlineToolTip",
                                                   "The link leads to %1 and is not opened: its "
                                                   "address puts a user name before the host")
                           .arg(url.host());
    return tip;
}

QString WatchedNotice(const QString& source, int more)
{
    if (more <= 0)
        return source;
    if (more == 1)
        return QCoreApplication::translate("HeadlineToolTip", "%1, and one more watched headline")
            .arg(source);
    return QCoreApplication::translate("HeadlineToolTip", "%1, and %2 more watched headlines")
        .arg(source)
        .arg(more);
}
