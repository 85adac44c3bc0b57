#pragma once

#include "core/NewsSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A feed of the user's own as the user gives it: a name (UTF-8), the feed's address, and
// optionally an address for symbol mode with "##" where the symbols go, joined by commas.
struct FeedEntry
{
    QByteArray Name;
    QByteArray Address;
    QByteArray SymbolAddress;

    bool operator==(const FeedEntry&) const = default;
};

// A feed a web page names in its head: <link rel="alternate" type="application/rss+xml" ...>
// or the same with application/atom+xml.
struct FeedLink
{
    QString Title;      // the link's title, decoded; empty when it has none
    QByteArray Address; // absolute http(s) address, resolved against the page's base

    bool operator==(const FeedLink&) const = default;
};

// As many as the maker may send: the settings dialog lists every source.
inline constexpr int MaxOwnFeeds = 99;

// An own feed's id: a capital letter and a digit. The maker's ids are two digits and the built-in
// table's two capital letters, so the two never meet, and the id still fits the two characters
// the packed flags keep.
bool IsOwnFeedId(const QByteArray& id);

// The entry with its name cleaned (blanks collapsed; no "@@" and no final "@", which the stored
// record cannot hold) and its addresses trimmed, non-ASCII characters and a final "@"
// percent-encoded.
FeedEntry CleanFeedEntry(const FeedEntry& entry);
// Why a cleaned entry cannot be an own feed; empty when it can.
QString FeedEntryProblem(const FeedEntry& entry);

// The entry as a feed source record: Spare "feed", no markers, the symbol address as the
// template of a symbol page with a comma between two symbols.
NewsSource OwnFeedRecord(const QByteArray& id, const FeedEntry& entry);
FeedEntry EntryOf(const NewsSource& feed);

// Adds a cleaned entry without problem as an own feed after the others, under a free id, and
// returns the id; empty when MaxOwnFeeds are there already.
QByteArray AddOwnFeed(NewsSourceTable& table, const FeedEntry& entry);
// Removes the own feed with this id; the selected slot follows its record. False when there is
// none.
bool RemoveOwnFeed(NewsSourceTable& table, const QByteArray& id);
// Selects the own feed SelectedSourceId names; false when none does.
bool SelectOwnFeed(NewsSourceTable& table);

// Whether an entry's addresses carry a user name or password (a private feed's credentials).
bool HasCredentials(const FeedEntry& entry);

// Adding a list of feeds, such as an imported file: feeds whose address is there already and
// feeds without a usable address are passed over, and so are those beyond MaxOwnFeeds, the first
// ones that fit being taken. Credentials in the addresses are kept only when keepCredentials is
// set (the user said so); else the feeds come without them.
struct FeedImport
{
    int Added = 0;
    int Known = 0;
    int Unusable = 0;
    int OverLimit = 0;
    int CredentialsDropped = 0;
};
FeedImport ImportFeeds(NewsSourceTable& table, const QList<FeedEntry>& entries,
                       bool keepCredentials = false);
// What an import did, in one sentence for the user.
QString FeedImportSummary(const FeedImport& import);
