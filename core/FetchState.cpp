#include "core/FetchState.h"

#include "core/Settings.h"
#include "core/StoredValues.h"
#include "registry/cRegistry.h"

#include <QList>

namespace {

QByteArray lineOf(const QByteArray& id, const FetchState& state)
{
    const QList<QByteArray> fields = {id,
                                      state.Address,
                                      state.ETag,
                                      state.LastModified,
                                      QByteArray::number(state.NotBefore),
                                      QByteArray::number(state.BackOff),
                                      state.Gone ? "1" : "0"};
    QByteArray line;
    for (const QByteArray& field : fields)
        line += (line.isEmpty() ? "" : " ") + (field.isEmpty() ? "-" : field.toPercentEncoding());
    return line;
}

QByteArray field(const QList<QByteArray>& fields, int index)
{
    const QByteArray text = index < fields.size() ? fields[index] : QByteArray("-");
    return text == "-" ? QByteArray() : QByteArray::fromPercentEncoding(text);
}

qint64 seconds(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

cRegistry fetchKey()
{
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(StoredName(Stored::FetchStates));
    return registry;
}

} // namespace

FetchState FetchStateIn(const QByteArray& text, const QByteArray& sourceId)
{
    const QByteArray id = sourceId.trimmed();
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 2 || field(fields, 0) != id)
            continue;
        FetchState state;
        state.Address = field(fields, 1);
        state.ETag = field(fields, 2);
        state.LastModified = field(fields, 3);
        state.NotBefore = seconds(field(fields, 4));
        state.BackOff = seconds(field(fields, 5));
        state.Gone = field(fields, 6) == "1";
        return state;
    }
    return {};
}

QByteArray WithFetchState(const QByteArray& text, const QByteArray& sourceId,
                          const FetchState& state)
{
    const QByteArray id = sourceId.trimmed();
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (!line.trimmed().isEmpty() && field(fields, 0) != id)
            out += line.trimmed() + '\n';
    }
    if (!(state == FetchState{}))
        out += lineOf(id, state) + '\n';
    return out;
}

FetchState LoadFetchState(const QByteArray& sourceId)
{
    return FetchStateIn(fetchKey().Value(), sourceId);
}

void SaveFetchState(const QByteArray& sourceId, const FetchState& state)
{
    cRegistry registry = fetchKey();
    const QByteArray before = registry.Value();
    const QByteArray after = WithFetchState(before, sourceId, state);
    if (after == before)
        return;
    if (after.isEmpty())
        registry.DeleteValue();
    else
        registry.setValue(after);
}
