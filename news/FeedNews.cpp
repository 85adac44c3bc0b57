#include "news/FeedNews.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

quint64 idHash(const QString& id)
{
    return quint64(qHash(id, size_t(0x5A17F00D)));
}

} // namespace

FeedIdSet::FeedIdSet(const QList<FeedItem>& items)
{
    hashes_.reserve(size_t(items.size()));
    for (const FeedItem& item : items)
        hashes_.push_back(idHash(item.id));
    std::sort(hashes_.begin(), hashes_.end());
    hashes_.erase(std::unique(hashes_.begin(), hashes_.end()), hashes_.end());
    hashes_.shrink_to_fit();
}

bool FeedIdSet::contains(const QString& id) const
{
    return std::binary_search(hashes_.begin(), hashes_.end(), idHash(id));
}

FeedNews NewFeedItems(const QList<FeedItem>& items, const QByteArray& lastNews,
                      const FeedIdSet& lastSeenIds)
{
    FeedNews news;
    const QString last = QString::fromUtf8(lastNews);
    qsizetype firstOld = items.size();
    if (!lastNews.isEmpty()) {
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (items[i].id == last) {
                firstOld = i;
                break;
            }
        }
    }
    QSet<QString> delivered;
    for (qsizetype i = firstOld - 1; i >= 0; --i) {
        const FeedItem& item = items[i];
        // A feed that lists one item twice shows it once.
        if (lastSeenIds.contains(item.id) || delivered.contains(item.id))
            continue;
        delivered.insert(item.id);
        news.Deliveries.append(item);
    }
    news.SeenIds = FeedIdSet(items);
    if (!items.isEmpty()) {
        news.LastNewsChanged = true;
        news.LastNews = items.first().id.toUtf8();
    }
    return news;
}
