#include "core/Preferences.h"

#include <QCoreApplication>

#include <cmath>
#include <variant>

namespace {

// The preferences' stored values: name and field. Their defaults are those of the struct.
struct PreferenceValue
{
    const char* Name;
    std::variant<bool TickerPreferences::*, double TickerPreferences::*,
                 QByteArray TickerPreferences::*>
        Field;
};

const PreferenceValue kPreferenceValues[] = {
    {"PauseOnHover", &TickerPreferences::PauseOnHover},
    {"TickerSpeed", &TickerPreferences::TickerSpeed},
    {"TickerFont", &TickerPreferences::TickerFont},
    {"TextColor", &TickerPreferences::TextColor},
    {"NewColor", &TickerPreferences::NewColor},
    {"BackgroundColor", &TickerPreferences::BackgroundColor},
    {"WatchColor", &TickerPreferences::WatchColor},
    {"FollowDesktopColors", &TickerPreferences::FollowDesktopColors},
    {"WatchWords", &TickerPreferences::WatchWords},
    {"WatchSymbols", &TickerPreferences::WatchSymbols},
    {"HideWords", &TickerPreferences::HideWords},
    {"NotifyWatched", &TickerPreferences::NotifyWatched},
    {"ShowSourceLabels", &TickerPreferences::ShowSourceLabels},
    {"SourceMarks", &TickerPreferences::SourceMarks},
};

QByteArray FormatPreference(const TickerPreferences& p, const PreferenceValue& value)
{
    struct Format
    {
        const TickerPreferences& p;
        QByteArray operator()(bool TickerPreferences::*f) const { return p.*f ? "True" : "False"; }
        QByteArray operator()(double TickerPreferences::*f) const
        {
            return QByteArray::number(p.*f);
        }
        QByteArray operator()(QByteArray TickerPreferences::*f) const { return p.*f; }
    };
    return std::visit(Format{p}, value.Field);
}

// A stored text that does not read as its type leaves the default.
void ParsePreference(TickerPreferences& p, const PreferenceValue& value, const QByteArray& text)
{
    struct Parse
    {
        TickerPreferences& p;
        const QByteArray& text;
        void operator()(bool TickerPreferences::*f) const
        {
            if (text == "True" || text == "False")
                p.*f = text == "True";
        }
        void operator()(double TickerPreferences::*f) const
        {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok && std::isfinite(number))
                p.*f = number;
        }
        void operator()(QByteArray TickerPreferences::*f) const { p.*f = text; }
    };
    std::visit(Parse{p, text}, value.Field);
}

const PreferenceValue* Find(const QByteArray& name)
{
    for (const PreferenceValue& value : kPreferenceValues)
        if (name.compare(value.Name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

} // namespace

QByteArray PreferenceText(const TickerPreferences& p, const QByteArray& name)
{
    const PreferenceValue* value = Find(name);
    return value ? FormatPreference(p, *value) : QByteArray();
}

void SetPreferenceText(TickerPreferences& p, const QByteArray& name, const QByteArray& text)
{
    if (const PreferenceValue* value = Find(name))
        ParsePreference(p, *value, text);
}

StoredKind PreferenceKind(const QByteArray& name)
{
    const PreferenceValue* value = Find(name);
    if (value && std::holds_alternative<bool TickerPreferences::*>(value->Field))
        return StoredKind::TrueFalse;
    if (value && std::holds_alternative<double TickerPreferences::*>(value->Field))
        return StoredKind::Number;
    if (value && value->Field == decltype(value->Field)(&TickerPreferences::SourceMarks))
        return StoredKind::SourceMarks;
    return StoredKind::Text;
}

QList<QByteArray> PreferenceValueNames()
{
    QList<QByteArray> names;
    for (const PreferenceValue& value : kPreferenceValues)
        names.append(value.Name);
    return names;
}
