#pragma once

// What must hold for any file handed to the OPML import, whatever its bytes: shared by the fuzz
// target and by the test that replays its seeds. Returns an empty text when all holds, else
// what failed.

#include "core/Opml.h"
#include "core/OwnFeeds.h"

#include <string>

inline std::string CheckOpmlImport(const QByteArray& file)
{
    const OpmlRead read = ReadOpml(file);
    if (!read.Error.isEmpty())
        return read.Feeds.isEmpty() ? std::string() : "feeds beside an error";

    NewsSourceTable table;
    const FeedImport import = ImportFeeds(table, read.Feeds);
    if (import.Added + import.Known + import.Unusable + import.OverLimit != read.Feeds.size())
        return "feeds lost in the count";
    if (import.Added != table.OwnFeeds.size() || table.OwnFeeds.size() > MaxOwnFeeds)
        return "more feeds than there are places";
    for (const NewsSource& feed : std::as_const(table.OwnFeeds)) {
        if (HasCredentials(EntryOf(feed)))
            return "credentials kept that nobody asked for";
    }

    QList<FeedEntry> entries;
    for (const NewsSource& feed : std::as_const(table.OwnFeeds)) {
        if (!IsOwnFeedId(feed.Id) || !IsFeedSource(feed))
            return "an own feed that is no feed source";
        // The stored form must give the record back whole.
        NewsSourceTable stored;
        stored.NewsSources.resize(2);
        stored.NewsSources[1] = feed;
        const QByteArray text = FormatNewsSource(stored, 1);
        NewsSourceTable reread;
        if (!ParseNewsSource(reread, 1, text) || !(reread.NewsSources[1] == feed))
            return "an own feed the stored form does not keep";
        entries.append(EntryOf(feed));
    }
    // An export of what was imported imports to the same feeds.
    const OpmlRead again = ReadOpml(WriteOpml(entries));
    if (!again.Error.isEmpty() || again.Feeds != entries)
        return "an export that does not read back";
    return {};
}
