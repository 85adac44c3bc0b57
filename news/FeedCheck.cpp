#include "news/FeedCheck.h"

#include "news/FeedDiscovery.h"
#include "news/FeedReader.h"

#include <QCoreApplication>

FeedCheck CheckFeedResponse(const HttpResult& response)
{
    if (!response.Ok)
        return {QCoreApplication::translate("FeedCheck", "The feed could not be downloaded: %1")
                    .arg(response.ErrorText),
                {}};
    if (response.Status.size() != 3 || !response.Status.startsWith('2'))
        return {QCoreApplication::translate("FeedCheck", "The feed address answered with status %1")
                    .arg(QString::fromLatin1(response.Status)),
                {}};
    const FeedReadResult feed = ReadFeed(response.Body, response.FinalUrl, response.ContentType);
    if (feed.wellFormed)
        return {};
    return {QCoreApplication::translate("FeedCheck", "This address holds no RSS or Atom feed: %1")
                .arg(feed.error),
            FeedLinksOfPage(response.Body, response.FinalUrl, response.ContentType)};
}
