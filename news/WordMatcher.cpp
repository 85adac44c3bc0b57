#include "news/WordMatcher.h"

#include <deque>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

bool allWordCharacters(const QString& word)
{
    for (QChar c : word)
        if (!isWordCharacter(c))
            return false;
    return true;
}

uint64_t edgeKey(int node, char16_t c)
{
    return uint64_t(node) << 16 | c;
}

} // namespace

WordMatcher::WordMatcher(const QStringList& words)
{
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        // Simple case folding maps each code unit to one, so positions in the folded headline
        // are positions in the headline.
        const QString folded = word.toCaseFolded();
        if (allWordCharacters(word))
            plain_.insert(folded);
        else
            addPhrase(folded);
    }
    link();
}

void WordMatcher::addPhrase(const QString& folded)
{
    int node = 0;
    for (QChar c : folded) {
        const auto found = edges_.find(edgeKey(node, c.unicode()));
        if (found != edges_.end()) {
            node = found->second;
            continue;
        }
        const int child = int(nodes_.size());
        nodes_.push_back({});
        children_.emplace_back();
        edges_.emplace(edgeKey(node, c.unicode()), child);
        children_[size_t(node)].emplace_back(c.unicode(), child);
        node = child;
    }
    nodes_[size_t(node)].Length = folded.size();
    nodes_[size_t(node)].Output = node;
}

void WordMatcher::link()
{
    std::deque<int> queue;
    for (const auto& [c, child] : children_[0])
        queue.push_back(child);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [c, child] : children_[size_t(node)]) {
            int fail = nodes_[size_t(node)].Fail;
            for (;;) {
                const auto found = edges_.find(edgeKey(fail, c));
                if (found != edges_.end()) {
                    nodes_[size_t(child)].Fail = found->second;
                    break;
                }
                if (fail == 0)
                    break;
                fail = nodes_[size_t(fail)].Fail;
            }
            Node& linked = nodes_[size_t(child)];
            if (linked.Output < 0)
                linked.Output = nodes_[size_t(linked.Fail)].Output;
            queue.push_back(child);
        }
    }
    children_ = {};
}

int WordMatcher::next(int node, char16_t c) const
{
    for (;;) {
        const auto found = edges_.find(edgeKey(node, c));
        if (found != edges_.end())
            return found->second;
        if (node == 0)
            return 0;
        node = nodes_[size_t(node)].Fail;
    }
}

bool WordMatcher::phraseIn(const QString& headline, const QString& folded) const
{
    const auto edge = [&headline](qsizetype at) {
        return at < 0 || at >= headline.size() || !isWordCharacter(headline[at]);
    };
    int node = 0;
    for (qsizetype at = 0; at < folded.size(); ++at) {
        node = next(node, folded[at].unicode());
        for (int out = nodes_[size_t(node)].Output; out >= 0;
             out = nodes_[size_t(nodes_[size_t(out)].Fail)].Output) {
            const qsizetype start = at + 1 - nodes_[size_t(out)].Length;
            if (edge(start - 1) && edge(at + 1))
                return true;
        }
    }
    return false;
}

bool WordMatcher::Matches(const QString& headline) const
{
    if (IsEmpty())
        return false;
    const QString folded = headline.toCaseFolded();
    if (!plain_.isEmpty()) {
        for (qsizetype at = 0; at < folded.size();) {
            if (!isWordCharacter(headline[at])) {
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < folded.size() && isWordCharacter(headline[end]))
                ++end;
            if (plain_.contains(QStringView(folded).mid(at, end - at).toString()))
                return true;
            at = end;
        }
    }
    return nodes_.size() > 1 && phraseIn(headline, folded);
}
