#include "core/OwnFeeds.h"

#include <QSet>
#include <QUrl>

namespace {

const QByteArray kSymbols = "##";
// The separator a symbol page template carries after "##".
const QByteArray kSymbolTemplate = "##,";

// Also a final "@", which would run into the "@@" that ends the field in the stored record.
QByteArray encodeAddress(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (uchar(c) >= 0x80 || (c == '@' && text.mid(i).count('@') == text.size() - i))
            out += '%' + QByteArray::number(uchar(c), 16).toUpper();
        else
            out += c;
    }
    return out;
}

bool isWebAddress(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

int ownIndex(const NewsSourceTable& table, const QByteArray& id)
{
    for (int i = 0; i < table.OwnFeeds.size(); ++i) {
        if (table.OwnFeeds[i].Id == id)
            return i;
    }
    return -1;
}

// The first id, A0 to Z9, that no source of the table uses.
QByteArray freeId(const NewsSourceTable& table)
{
    QSet<QByteArray> used;
    for (int slot = 1; slot <= table.LastSlot(); ++slot) {
        if (const NewsSource* source = table.At(slot))
            used.insert(source->Id);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            const QByteArray id = QByteArray(1, letter) + digit;
            if (!used.contains(id))
                return id;
        }
    }
    return {};
}

} // namespace

bool IsOwnFeedId(const QByteArray& id)
{
    return id.size() == 2 && id[0] >= 'A' && id[0] <= 'Z' && id[1] >= '0' && id[1] <= '9';
}

FeedEntry CleanFeedEntry(const FeedEntry& entry)
{
    FeedEntry clean;
    clean.Name = entry.Name.simplified();
    while (clean.Name.contains("@@"))
        clean.Name.replace("@@", "@");
    while (clean.Name.endsWith('@'))
        clean.Name.chop(1);
    clean.Address = encodeAddress(entry.Address.trimmed());
    clean.SymbolAddress = encodeAddress(entry.SymbolAddress.trimmed());
    return clean;
}

QString FeedEntryProblem(const FeedEntry& entry)
{
    if (entry.Name.isEmpty())
        return QStringLiteral("The feed needs a name");
    if (!isWebAddress(entry.Address) || entry.Address.contains("@@"))
        return QStringLiteral("The feed address must be an http or https address");
    if (entry.SymbolAddress.isEmpty())
        return {};
    if (!entry.SymbolAddress.contains(kSymbols))
        return QStringLiteral("The address for symbols must hold ## where the symbols go");
    QByteArray example = entry.SymbolAddress;
    if (!isWebAddress(example.replace(kSymbols, "SYMBOL")) || entry.SymbolAddress.contains("@@"))
        return QStringLiteral("The address for symbols must be an http or https address");
    return {};
}

NewsSource OwnFeedRecord(const QByteArray& id, const FeedEntry& entry)
{
    NewsSource record;
    record.Id = id;
    record.Name = entry.Name;
    record.Spare = "feed";
    record.PageUrl = entry.Address;
    record.SymbolPageUrl = entry.SymbolAddress;
    record.SymbolPageUrl.replace(record.SymbolPageUrl.indexOf(kSymbols), kSymbols.size(),
                                 kSymbolTemplate);
    SizeSymbols(record);
    return record;
}

FeedEntry EntryOf(const NewsSource& feed)
{
    QByteArray symbolAddress = feed.SymbolPageUrl;
    const qsizetype at = symbolAddress.indexOf(kSymbols);
    if (at >= 0)
        symbolAddress.remove(at + kSymbols.size(), 1);
    return {feed.Name, feed.PageUrl, symbolAddress};
}

QByteArray AddOwnFeed(NewsSourceTable& table, const FeedEntry& entry)
{
    if (table.OwnFeeds.size() >= MaxOwnFeeds)
        return {};
    const QByteArray id = freeId(table);
    if (!id.isEmpty())
        table.OwnFeeds.append(OwnFeedRecord(id, entry));
    return id;
}

bool RemoveOwnFeed(NewsSourceTable& table, const QByteArray& id)
{
    const int index = ownIndex(table, id);
    if (index < 0)
        return false;
    const int slot = table.NewsSourceCount + 1 + index;
    table.OwnFeeds.removeAt(index);
    if (table.SelectedSource == slot)
        table.SelectedSource = 0;
    else if (table.SelectedSource > slot)
        --table.SelectedSource;
    return true;
}

bool SelectOwnFeed(NewsSourceTable& table)
{
    const int index = ownIndex(table, table.SelectedSourceId);
    if (index < 0)
        return false;
    table.SelectedSource = qint16(table.NewsSourceCount + 1 + index);
    return true;
}

bool HasCredentials(const FeedEntry& entry)
{
    return !QUrl::fromEncoded(entry.Address).userInfo().isEmpty() ||
           !QUrl::fromEncoded(entry.SymbolAddress).userInfo().isEmpty();
}

namespace {

QByteArray withoutCredentials(const QByteArray& address)
{
    QUrl url = QUrl::fromEncoded(address);
    if (url.userInfo().isEmpty())
        return address;
    url.setUserInfo({});
    return url.toEncoded();
}

} // namespace

FeedImport ImportFeeds(NewsSourceTable& table, const QList<FeedEntry>& entries,
                       bool keepCredentials)
{
    FeedImport result;
    QSet<QByteArray> known;
    for (const NewsSource& feed : std::as_const(table.OwnFeeds))
        known.insert(feed.PageUrl);
    for (const FeedEntry& raw : entries) {
        FeedEntry entry = CleanFeedEntry(raw);
        if (!keepCredentials && HasCredentials(entry)) {
            entry.Address = withoutCredentials(entry.Address);
            entry.SymbolAddress = withoutCredentials(entry.SymbolAddress);
            ++result.CredentialsDropped;
        }
        if (!FeedEntryProblem(entry).isEmpty()) {
            ++result.Unusable;
        } else if (known.contains(entry.Address)) {
            ++result.Known;
        } else if (table.OwnFeeds.size() >= MaxOwnFeeds) {
            // The first ones that fit are taken, in the file's order.
            ++result.OverLimit;
        } else {
            known.insert(entry.Address);
            AddOwnFeed(table, entry);
            ++result.Added;
        }
    }
    return result;
}

QString FeedImportSummary(const FeedImport& import)
{
    QString text = QStringLiteral("%1 feeds imported").arg(import.Added);
    if (import.Known > 0)
        text += QStringLiteral(", %1 already in the list").arg(import.Known);
    if (import.Unusable > 0)
        text += QStringLiteral(", %1 left out for want of a name or an http or https address")
                    .arg(import.Unusable);
    if (import.OverLimit > 0)
        text += QStringLiteral(", %1 left out because Zarvane keeps at most %2 feeds of your own")
                    .arg(import.OverLimit)
                    .arg(MaxOwnFeeds);
    if (import.CredentialsDropped > 0)
        text += QStringLiteral(", %1 without the user name and password their address carried")
                    .arg(import.CredentialsDropped);
    return text;
}
