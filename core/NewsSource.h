#pragma once

#include <QByteArray>
#include <QList>

// One news web site: where its listing pages are and how their headlines are marked up.
// Texts are byte strings, one byte a character.
struct NewsSource
{
    QByteArray Version;
    QByteArray Id;
    QByteArray Name;
    QByteArray Spare;
    QByteArray PageUrl;
    QByteArray PageMarkers;
    QByteArray SymbolPageUrl;
    QByteArray SymbolPageMarkers;
    QByteArray InvalidSymbolText;
    QList<QByteArray> Symbols; // slots 0 to 9 once sized

    bool operator==(const NewsSource&) const = default;
};

// The table of sources and the selection that goes with it. Slot 0 is never filled. The maker's
// sources take slots 1 to NewsSourceCount; the user's own feeds, kept apart so that an update
// never touches them, follow in the slots after.
struct NewsSourceTable
{
    QList<NewsSource> NewsSources{NewsSource{}};
    qint16 NewsSourceCount = 0;
    qint16 SelectedSource = 0;
    QByteArray SelectedSourceId = "00";
    QByteArray DefinitionsVersion = "100";
    QList<NewsSource> OwnFeeds;
    // The ids of the sources read together, in the order they are read; empty: the selected
    // source alone.
    QList<QByteArray> SelectedSources;

    // The selected record, or an empty one when nothing is selected.
    const NewsSource& Selected() const;
    // The sources each news cycle reads, in order: those of SelectedSources the table holds, or
    // the selected one alone when it holds none of them.
    QList<const NewsSource*> ReadSources() const;
    // The record with that id, own feeds included, or nullptr.
    const NewsSource* Find(const QByteArray& id) const;
    // The highest slot that holds a source, own feeds included.
    int LastSlot() const;
    // The record of a slot from 1 to LastSlot(); nullptr for any other slot.
    const NewsSource* At(int slot) const;
    NewsSource* At(int slot);
};

// A record whose Spare field reads "feed" (blanks and case aside) names an RSS or Atom feed;
// its marker fields are not used.
bool IsFeedSource(const NewsSource& source);

// Sizes the Symbols list of a record to its ten slots, keeping what it held.
void SizeSymbols(NewsSource& source);

// The stored form of SelectedSources: the ids separated by commas ("YF,FR,A0"), and back; blanks
// and empty entries are left out, and an id given twice is read once.
QByteArray FormatSourceIds(const QList<QByteArray>& ids);
QList<QByteArray> ParseSourceIds(const QByteArray& text);

bool ParseNewsSource(NewsSourceTable& table, int slot, const QByteArray& text);
QByteArray FormatNewsSource(const NewsSourceTable& table, int slot);
