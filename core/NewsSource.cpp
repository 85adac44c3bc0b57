#include "core/NewsSource.h"

#include <utility>

namespace {

const QByteArray kFieldEnd = "@@";
const QByteArray kEntryEnd = "||";
constexpr int kSymbolSlots = 10;

} // namespace

const NewsSource& NewsSourceTable::Selected() const
{
    static const NewsSource none;
    const NewsSource* selected = At(SelectedSource);
    return selected ? *selected : none;
}

QList<const NewsSource*> NewsSourceTable::ReadSources() const
{
    QList<const NewsSource*> sources;
    for (const QByteArray& id : SelectedSources) {
        if (const NewsSource* source = Find(id))
            sources.append(source);
    }
    if (sources.isEmpty())
        sources.append(&Selected());
    return sources;
}

const NewsSource* NewsSourceTable::Find(const QByteArray& id) const
{
    for (int slot = 1; slot <= LastSlot(); ++slot) {
        if (const NewsSource* source = At(slot); source && source->Id == id)
            return source;
    }
    return nullptr;
}

int NewsSourceTable::LastSlot() const
{
    return NewsSourceCount + int(OwnFeeds.size());
}

const NewsSource* NewsSourceTable::At(int slot) const
{
    if (slot >= 1 && slot <= NewsSourceCount)
        return slot < NewsSources.size() ? &NewsSources[slot] : nullptr;
    const int own = slot - NewsSourceCount - 1;
    return own >= 0 && own < OwnFeeds.size() ? &OwnFeeds[own] : nullptr;
}

NewsSource* NewsSourceTable::At(int slot)
{
    return const_cast<NewsSource*>(std::as_const(*this).At(slot));
}

bool IsFeedSource(const NewsSource& source)
{
    return source.Spare.trimmed().toLower() == "feed";
}

void SizeSymbols(NewsSource& source)
{
    source.Symbols.resize(kSymbolSlots);
}

QByteArray FormatSourceIds(const QList<QByteArray>& ids)
{
    return ids.join(',');
}

QList<QByteArray> ParseSourceIds(const QByteArray& text)
{
    QList<QByteArray> ids;
    for (const QByteArray& part : text.split(',')) {
        const QByteArray id = part.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

bool ParseNewsSource(NewsSourceTable& table, int slot, const QByteArray& text)
{
    if (slot < 0)
        return false;
    if (table.NewsSources.size() <= slot)
        table.NewsSources.resize(slot + 1);
    NewsSource& record = table.NewsSources[slot];

    qsizetype end = text.indexOf(kFieldEnd);
    if (end < 0)
        return false;
    record.Version = text.left(end);
    table.DefinitionsVersion = record.Version;

    QByteArray* const fields[] = {&record.Id,
                                  &record.Name,
                                  &record.Spare,
                                  &record.PageUrl,
                                  &record.PageMarkers,
                                  &record.SymbolPageUrl,
                                  &record.SymbolPageMarkers,
                                  &record.InvalidSymbolText};
    for (QByteArray* field : fields) {
        const qsizetype start = end + kFieldEnd.size();
        end = text.indexOf(kFieldEnd, start);
        if (end < 0)
            return false;
        *field = text.mid(start, end - start);
    }

    const qsizetype listStart = end + kFieldEnd.size();
    const qsizetype listEnd = text.indexOf(kFieldEnd, listStart);
    if (listEnd >= 0) {
        SizeSymbols(record);
        const QByteArray list = text.mid(listStart, listEnd - listStart);
        qsizetype from = 0;
        // Entries past the tenth slot have nowhere to go and are ignored.
        for (int n = 0; n < kSymbolSlots; ++n) {
            const qsizetype cut = list.indexOf(kEntryEnd, from);
            if (cut < 0)
                break;
            record.Symbols[n] = list.mid(from, cut - from);
            from = cut + kEntryEnd.size();
        }
    }

    if (record.Id == table.SelectedSourceId)
        table.SelectedSource = qint16(slot);
    return true;
}

QByteArray FormatNewsSource(const NewsSourceTable& table, int slot)
{
    if (slot < 0 || slot >= table.NewsSources.size())
        return QByteArray();
    const NewsSource& r = table.NewsSources[slot];
    QByteArray text;
    for (const QByteArray* field :
         {&r.Version, &r.Id, &r.Name, &r.Spare, &r.PageUrl, &r.PageMarkers, &r.SymbolPageUrl,
          &r.SymbolPageMarkers, &r.InvalidSymbolText})
        text += *field + kFieldEnd;
    for (const QByteArray& symbol : r.Symbols)
        text += symbol + kEntryEnd;
    return text + kFieldEnd;
}
