#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <vector>

// Finds whether a headline holds any of a list of words, each as a whole word in any case (the
// characters around it are no letters or digits), in time that does not grow with the number of
// words. Words of letters and digits only are looked up in a set, one lookup per word of the
// headline; the others ("S&P", "BRK.B", "merger talk") run through one Aho-Corasick automaton.
class WordMatcher
{
  public:
    WordMatcher() = default;
    explicit WordMatcher(const QStringList& words);

    bool Matches(const QString& headline) const;
    bool IsEmpty() const { return plain_.isEmpty() && nodes_.size() <= 1; }

  private:
    struct Node
    {
        int Fail = 0;
        // The nearest node on the fail chain (this one included) where a word ends, or -1.
        int Output = -1;
        qsizetype Length = 0;
    };

    void addPhrase(const QString& folded);
    void link();
    int next(int node, char16_t c) const;
    bool phraseIn(const QString& headline, const QString& folded) const;

    QSet<QString> plain_;
    std::vector<Node> nodes_ = std::vector<Node>(1);
    // Edge (node << 16 | character) to node; the children of each node for the linking pass.
    std::unordered_map<uint64_t, int> edges_;
    std::vector<std::vector<std::pair<char16_t, int>>> children_ =
        std::vector<std::vector<std::pair<char16_t, int>>>(1);
};
