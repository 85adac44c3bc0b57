#include "news/HeadlineWords.h"

#include <QRegularExpression>
#include <QSet>

HeadlineWords::HeadlineWords(const QStringList& watch, const QStringList& hide)
    : watch_(watch), hide_(hide)
{
}

QStringList HeadlineWords::Parse(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList words;
    QSet<QString> seen;
    for (const QString& part : text.split(separators)) {
        const QString word = part.trimmed();
        if (!word.isEmpty() && !seen.contains(word.toCaseFolded())) {
            seen.insert(word.toCaseFolded());
            words.append(word);
        }
    }
    return words;
}

bool HeadlineWords::Contains(const QString& headline, const QString& word)
{
    return WordMatcher({word}).Matches(headline);
}

bool HeadlineWords::Hidden(const QString& headline) const
{
    return hide_.Matches(headline);
}

bool HeadlineWords::Watched(const QString& headline) const
{
    return watch_.Matches(headline);
}
