#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// One item of an RSS 0.9x, 2.0 or 1.0 (RDF) feed or an Atom 1.0 (or 0.3) feed.
struct FeedItem
{
    QString title; // markup stripped, blanks collapsed, upper-cased as every headline
    QString link;  // absolute http(s) address (an RSS guid that is a permalink when there is no
                   // other), or empty
    QString id;    // the item's guid / id, else its link, else its title
    // The item's description (RSS) or summary (Atom), else its content: plain text, blanks
    // collapsed, at most DescriptionLength characters. Not part of the item's identity.
    QString description;

    bool operator==(const FeedItem&) const = default;
};

struct FeedReadResult
{
    // The body is well-formed XML whose root is a feed's, and it yields items unless it has nothing
    // that looks like one.
    bool wellFormed = false;
    QString error; // why it is not, with the line where the reader stopped

    QList<FeedItem> items; // in document order; items without a title are left out
};

// Reads a downloaded feed. The encoding is the one the XML declaration names, else the charset of
// contentType (the response's Content-Type), else UTF-8; text that does not decode as UTF-8 is
// read as Windows-1252. Blanks before the declaration are passed over. Entities declared inside
// the document are expanded within the reader's bounds; external ones are never resolved, and
// where the document names an external DTD, HTML's named references stand for their characters.
// Titles of RSS and of Atom's type "html" are HTML, decoded once after the XML; Atom's "text" is
// kept as written, "xhtml" read as markup. Relative links are resolved against xml:base and,
// above that, baseUrl (the feed's address after redirects). The summaries' text is skimmed off
// first (SkimFeed) beyond the part descriptions are read from, which changes nothing but the
// time taken.
FeedReadResult ReadFeed(const QByteArray& body, const QUrl& baseUrl,
                        const QByteArray& contentType = {});

// The longest description kept, and how much of a summary's text is read for it: markup before
// the text (an image, a table) is rarely longer.
inline constexpr qsizetype DescriptionLength = 300;
inline constexpr qsizetype SummaryWindow = 1200;

// The same reading of the body as it is, every byte through the XML reader.
FeedReadResult ReadWholeFeed(const QByteArray& body, const QUrl& baseUrl,
                             const QByteArray& contentType = {});
