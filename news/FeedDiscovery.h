#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A feed a web page names in its head: <link rel="alternate" type="application/rss+xml" ...>
// or the same with application/atom+xml.
struct FeedLink
{
    QString Title;      // the link's title, decoded; empty when it has none
    QByteArray Address; // absolute http(s) address, resolved against the page's base

    bool operator==(const FeedLink&) const = default;
};

// The feeds a page offers, in the page's order, each address once. Relative addresses are
// resolved against the page's <base href>, else pageUrl (its address after redirects).
QList<FeedLink> FeedLinksOfPage(const QByteArray& page, const QUrl& pageUrl,
                                const QByteArray& contentType = {});
