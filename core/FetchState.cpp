#include "core/FetchState.h"

#include "core/Settings.h"
#include "registry/cRegistry.h"

QByteArray FetchStateValueName(const QByteArray& sourceId)
{
    return "Fetch" + sourceId.trimmed();
}

QByteArray FormatFetchState(const FetchState& state)
{
    QByteArray text;
    const auto line = [&text](const char* name, const QByteArray& value) {
        if (!value.isEmpty())
            text += QByteArray(name) + '=' + value + '\n';
    };
    line("address", state.Address);
    line("etag", state.ETag);
    line("modified", state.LastModified);
    line("notbefore", state.NotBefore ? QByteArray::number(state.NotBefore) : QByteArray());
    line("backoff", state.BackOff ? QByteArray::number(state.BackOff) : QByteArray());
    line("gone", state.Gone ? "1" : "");
    return text;
}

FetchState ParseFetchState(const QByteArray& text)
{
    FetchState state;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray name = line.left(equals).trimmed().toLower();
        // Header values hold no line breaks; anything else would not come back as written.
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (name == "address")
            state.Address = value;
        else if (name == "etag")
            state.ETag = value;
        else if (name == "modified")
            state.LastModified = value;
        else if (name == "notbefore")
            state.NotBefore = qMax<qint64>(0, value.toLongLong());
        else if (name == "backoff")
            state.BackOff = qMax<qint64>(0, value.toLongLong());
        else if (name == "gone")
            state.Gone = value == "1";
    }
    return state;
}

FetchState LoadFetchState(const QByteArray& sourceId)
{
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(FetchStateValueName(sourceId));
    return ParseFetchState(registry.Value());
}

void SaveFetchState(const QByteArray& sourceId, const FetchState& state)
{
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(FetchStateValueName(sourceId));
    if (state == FetchState{}) {
        if (!registry.Value().isEmpty())
            registry.DeleteValue();
        return;
    }
    registry.setValue(FormatFetchState(state));
}
