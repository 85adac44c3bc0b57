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
