#include "news/HeadlineWords.h"

#include <QCoreApplication>
#include <QRegularExpression>

HeadlineWords::HeadlineWords(QStringList watch, QStringList hide)
    : watch_(std::move(watch)), hide_(std::move(hide))
{
}

QStringList HeadlineWords::Parse(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList words;
    for (const QString& part : text.split(separators)) {
        const QString word = part.trimmed();
        if (!word.isEmpty() && !words.contains(word, Qt::CaseInsensitive))
            words.append(word);
    }
    return words;
}

bool HeadlineWords::Contains(const QString& headline, const QString& word)
{
    if (word.isEmpty())
        return false;
    const auto boundary = [&headline](qsizetype at) {
        return at < 0 || at >= headline.size() || !headline[at].isLetterOrNumber();
    };
    for (qsizetype at = headline.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = headline.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        if (boundary(at - 1) && boundary(at + word.size()))
            return true;
    }
    return false;
}

bool HeadlineWords::ContainsAny(const QString& headline, const QStringList& words)
{
    for (const QString& word : words)
        if (Contains(headline, word))
            return true;
    return false;
}

bool HeadlineWords::Hidden(const QString& headline) const
{
    return ContainsAny(headline, hide_);
}

bool HeadlineWords::Watched(const QString& headline) const
{
    return ContainsAny(headline, watch_);
}

QString HeadlineToolTip(const QString& headline, const QString& source, const QString& arrived)
{
    return QCoreApplication::translate("HeadlineToolTip", "%1\n%2, arrived %3")
        .arg(headline, source, arrived);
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
