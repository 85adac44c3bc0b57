#pragma once

#include "news/WordMatcher.h"

#include <QString>
#include <QStringList>

// The watch and hide words applied to decoded headlines. A word matches as a whole word in any
// case: the characters around it in the headline are no letters or digits (a word may hold
// other characters itself, as "BRK.B" or "S&P" do).
class HeadlineWords
{
  public:
    HeadlineWords() = default;
    HeadlineWords(const QStringList& watch, const QStringList& hide);

    // Words separated by commas, semicolons or line breaks; blanks around them dropped.
    static QStringList Parse(const QString& text);
    static bool Contains(const QString& headline, const QString& word);

    bool Hidden(const QString& headline) const;
    bool Watched(const QString& headline) const;

  private:
    WordMatcher watch_;
    WordMatcher hide_;
};

// The tooltip of a headline: its whole text, its description under it (in lines of at most
// ToolTipLine characters, broken between words), the source's name and when it arrived; for a
// link with a user name before its host, which is never opened, the host it really leads to.
QString HeadlineToolTip(const QString& headline, const QString& source, const QString& arrived,
                        const QString& link = {}, const QString& description = {});
inline constexpr qsizetype ToolTipLine = 72;

// The body of the one notification a cycle raises for its watched headlines: the source's name,
// and how many more watched headlines came after the one it names.
QString WatchedNotice(const QString& source, int more);
