#pragma once

#include "core/OwnFeeds.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The feeds a page offers, in the page's order, each address once. Relative addresses are
// resolved against the page's <base href>, else pageUrl (its address after redirects).
QList<FeedLink> FeedLinksOfPage(const QByteArray& page, const QUrl& pageUrl,
                                const QByteArray& contentType = {});
