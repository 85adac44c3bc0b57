#include "news/CharacterReferences.h"

#include "core/TextDecoding.h"
#include "news/NamedReferences.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr qsizetype LongestLegacyName = 6; // "frac34"

// The name standing at the start of a run of letters and digits: the whole run when a ";"
// follows it and it is a name, else the longest legacy name the run starts with, as HTML reads
// references in text. Null when there is none; length is the name's, without any ";".
const NamedReference* namedReference(const char* run, qsizetype runLength, bool semicolon,
                                     qsizetype& length)
{
    const std::span<const NamedReference> table = NamedReferences();
    const auto find = [&](qsizetype size) -> const NamedReference* {
        const std::string_view key(run, size_t(size));
        const auto hit = std::lower_bound(
            table.begin(), table.end(), key,
            [](const NamedReference& entry, std::string_view k) { return entry.name < k; });
        return hit != table.end() && hit->name == key ? &*hit : nullptr;
    };
    if (semicolon) {
        if (const NamedReference* hit = find(runLength)) {
            length = runLength;
            return hit;
        }
    }
    for (qsizetype size = std::min<qsizetype>(runLength, LongestLegacyName); size > 0; --size) {
        const NamedReference* hit = find(size);
        if (hit && hit->legacy) {
            length = size;
            return hit;
        }
    }
    return nullptr;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

int digitValue(QChar c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The character a numeric reference stands for, mapped as browsers do.
char32_t numericCode(char32_t value)
{
    if (value >= 0x80 && value < 0xA0)
        return DecodeText(QByteArray(1, char(value)), "windows-1252").at(0).unicode();
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0xFFFD;
    return value;
}

struct Characters
{
    char32_t first = 0;
    char32_t second = 0; // 0 when the reference stands for one character
};

// The reference at the start of text ("&..."); length 0 when none stands there.
Characters reference(QStringView text, bool inAttribute, qsizetype& length)
{
    length = 0;
    if (text.size() > 2 && text[1] == u'#') {
        const bool hex = text[2] == u'x' || text[2] == u'X';
        qsizetype i = hex ? 3 : 2;
        const qsizetype first = i;
        char32_t value = 0;
        for (int d; i < text.size() && (d = digitValue(text[i], hex)) >= 0; ++i)
            value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(d), 0x110000);
        if (i == first)
            return {};
        if (i < text.size() && text[i] == u';')
            ++i;
        length = i;
        return {numericCode(value)};
    }
    char run[LongestReferenceName];
    qsizetype runLength = 0;
    while (1 + runLength < text.size() && runLength < LongestReferenceName &&
           isAsciiAlnum(text[1 + runLength])) {
        run[runLength] = char(text[1 + runLength].unicode());
        ++runLength;
    }
    const bool semicolon = 1 + runLength < text.size() && text[1 + runLength] == u';';
    qsizetype nameLength = 0;
    const NamedReference* named = namedReference(run, runLength, semicolon, nameLength);
    if (!named)
        return {};
    const bool withSemicolon = nameLength == runLength && semicolon;
    if (inAttribute && !withSemicolon && 1 + nameLength < text.size() &&
        (isAsciiAlnum(text[1 + nameLength]) || text[1 + nameLength] == u'='))
        return {};
    length = 1 + nameLength + (withSemicolon ? 1 : 0);
    return {named->first, named->second};
}

} // namespace

namespace {

QString decode(QStringView text, bool inAttribute, QList<bool>* fromReference)
{
    QString out;
    out.reserve(text.size());
    if (fromReference) {
        fromReference->clear();
        fromReference->reserve(text.size());
    }
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        Characters code =
            text[i] == u'&' ? reference(text.mid(i), inAttribute, length) : Characters();
        if (length == 0) {
            out.append(text[i]);
            if (fromReference)
                fromReference->append(false);
            ++i;
            continue;
        }
        if (code.first == 0xA0)
            code.first = u' ';
        const char32_t characters[] = {code.first, code.second};
        const QString decoded = QString::fromUcs4(characters, code.second ? 2 : 1);
        out.append(decoded);
        if (fromReference)
            fromReference->append(QList<bool>(decoded.size(), true));
        i += length;
    }
    return out;
}

} // namespace

QString DecodeCharacterReferences(QStringView text, QList<bool>* fromReference)
{
    return decode(text, false, fromReference);
}

QString DecodeAttributeReferences(QStringView text)
{
    return decode(text, true, nullptr);
}

QString NamedReferenceCharacters(QStringView name)
{
    char key[LongestReferenceName];
    if (name.isEmpty() || name.size() > LongestReferenceName)
        return {};
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isAsciiAlnum(name[i]))
            return {};
        key[i] = char(name[i].unicode());
    }
    qsizetype length = 0;
    const NamedReference* named = namedReference(key, name.size(), true, length);
    if (!named || length != name.size())
        return {};
    const char32_t characters[] = {named->first, named->second};
    return QString::fromUcs4(characters, named->second ? 2 : 1);
}
