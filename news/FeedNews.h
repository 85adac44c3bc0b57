#pragma once

#include "news/FeedReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The ids of one cycle's feed, as 64-bit hashes in one sorted block: a feed of 100,000 items keeps
// 800 KB in one piece, not 100,000 strings strewn over the heap where they keep its freed pages
// from going back to the system. Two ids that share a hash (one in 10^9 for such a feed) read as
// one.
class FeedIdSet
{
  public:
    FeedIdSet() = default;
    explicit FeedIdSet(const QList<FeedItem>& items);
    bool contains(const QString& id) const;
    bool operator==(const FeedIdSet&) const = default;

  private:
    std::vector<quint64> hashes_;
};

// The new items of one feed cycle, by the same rule as the marker scraper's: the items above the
// lowest occurrence of the last cycle's first item, oldest first. Items are compared by their
// id, and an id seen in the last cycle's feed is never delivered again, so a feed that moves an
// old item up does not repeat it.
struct FeedNews
{
    QList<FeedItem> Deliveries; // in delivery order: the item lowest in the feed first
    bool LastNewsChanged = false;
    QByteArray LastNews; // the id of the feed's first item, when LastNewsChanged
    FeedIdSet SeenIds;   // every id of this cycle's feed
};

FeedNews NewFeedItems(const QList<FeedItem>& items, const QByteArray& lastNews,
                      const FeedIdSet& lastSeenIds);
