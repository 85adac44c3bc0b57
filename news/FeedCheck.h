#pragma once

#include "core/OwnFeeds.h"
#include "news/HttpClient.h"

#include <QList>
#include <QString>

// What the answer to an address given as a feed's holds: a feed, a web page that names feeds, or
// neither. Shared by the settings dialog's "Add feed..." and zarvane-settings add-feed.
struct FeedCheck
{
    QString Problem;         // empty when the address holds an RSS or Atom feed
    QList<FeedLink> Offered; // when it does not: the feeds the page names, in its order
};

FeedCheck CheckFeedResponse(const HttpResult& response);
