#include "news/FeedSkim.h"

#include "news/FeedReader.h"

#include <QByteArrayView>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using View = QByteArrayView;

// QByteArray::mid's clamping, for views.
View mid(View text, qsizetype from, qsizetype length = -1)
{
    from = qBound<qsizetype>(0, from, text.size());
    const qsizetype rest = text.size() - from;
    return text.sliced(from, length < 0 || length > rest ? rest : length);
}

const View Skimmed[] = {"description", "content:encoded", "summary", "content"};

} // namespace

QByteArray DeclaredXmlEncoding(const QByteArray& body)
{
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    const QByteArray decl = body.left(end < 0 ? 0 : end).toLower();
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype quote = at + 8;
    while (quote < decl.size() && decl[quote] != '"' && decl[quote] != '\'')
        ++quote;
    const qsizetype close = quote < decl.size() ? decl.indexOf(decl[quote], quote + 1) : -1;
    return close < 0 ? QByteArray("?") : decl.mid(quote + 1, close - quote - 1);
}

namespace {

bool isUtf8Document(const QByteArray& body)
{
    if (body.startsWith("\xFE\xFF") || body.startsWith("\xFF\xFE"))
        return false;
    const QByteArray encoding =
        DeclaredXmlEncoding(body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body);
    return encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8";
}

// The text of an element, in one pass: only characters XML allows (valid UTF-8, no control
// characters but tab and line ends, not U+FFFE or U+FFFF) and, outside a CDATA section, "&"
// only in the predefined references, whose meaning needs no declaration, and no "]]>".
bool skimmableText(View text, bool cdata)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool ascii = true;
    const auto byteOk = [&](const char* at) {
        const uchar b = uchar(*at);
        if (b >= 0x80) {
            ascii = false;
            return true;
        }
        if (b < 0x20)
            return b == '\t' || b == '\n' || b == '\r';
        if (cdata)
            return true;
        const View rest(at + 1, end);
        if (b == '&')
            return rest.startsWith("amp;") || rest.startsWith("lt;") || rest.startsWith("gt;") ||
                   rest.startsWith("quot;") || rest.startsWith("apos;");
        return b != ']' || !rest.startsWith("]>");
    };
#ifdef __SSE2__
    // Sixteen bytes at a time while none is a control character, beyond ASCII, "&" or "]".
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i bracket = _mm_set1_epi8(']');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i odd =
            _mm_or_si128(_mm_cmplt_epi8(v, space),
                         _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, bracket)));
        if (_mm_movemask_epi8(odd) != 0) {
            for (const char* const stop = p + 16; p < stop; ++p) {
                if (!byteOk(p))
                    return false;
            }
        } else {
            p += 16;
        }
    }
#endif
    for (; p < end; ++p) {
        if (!byteOk(p))
            return false;
    }
    return ascii ||
           (text.isValidUtf8() && !text.contains("\xEF\xBF\xBE") && !text.contains("\xEF\xBF\xBF"));
}

bool isNameEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The ">" that ends the tag starting at lt, past quoted attribute values; -1 when there is none.
qsizetype tagEnd(const QByteArray& body, qsizetype lt)
{
    char quote = 0;
    for (qsizetype i = lt + 1; i < body.size(); ++i) {
        const char c = body[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

// Where the element body that starts at from ends with "</name>", when the body can be left out;
// else -1. The body is text, a CDATA section with text around it, or both.
qsizetype skimmableEnd(const QByteArray& body, qsizetype from, View name)
{
    qsizetype close = body.indexOf('<', from);
    if (close < 0 || !skimmableText(mid(body, from, close - from), false))
        return -1;
    if (mid(body, close).startsWith("<![CDATA[")) {
        const qsizetype end = body.indexOf("]]>", close + 9);
        if (end < 0 || !skimmableText(mid(body, close + 9, end - close - 9), true))
            return -1;
        const qsizetype after = body.indexOf('<', end + 3);
        if (after < 0 || !skimmableText(mid(body, end + 3, after - end - 3), false))
            return -1;
        close = after;
    }
    const View tail = mid(body, close);
    if (!tail.startsWith("</") || !mid(tail, 2).startsWith(name))
        return -1;
    qsizetype gt = 2 + name.size();
    while (gt < tail.size() &&
           (tail[gt] == ' ' || tail[gt] == '\t' || tail[gt] == '\n' || tail[gt] == '\r'))
        ++gt;
    return gt < tail.size() && tail[gt] == '>' ? close : -1;
}

// Whether a character of a summary's text, as the XML reader makes it (its first byte), surely
// stays in the description: not a blank QString::simplified drops (those beyond ASCII all start
// with one of these bytes).
bool surelyShown(uchar c)
{
    if (c < 0x80)
        return c > ' ';
    return c >= 0xC3 && c != 0xE1 && c != 0xE2 && c != 0xE3;
}

// The start of an element's text (text, a CDATA section, text) the reader surely reads the same
// description from, ended where it was cut: once it holds more than DescriptionLength characters
// that surely come out of the HTML as text, within the first SummaryWindow, else the first
// SummaryWindow + 1 characters. Counting goes short: text only outside any "<...>" (whatever
// follows "<"), a character reference none, a blank none; a reference of the XML counts one
// character towards the window, a carriage return none (a line end may be two bytes of one
// character), while the window the shown text must lie in counts UTF-16 units and every byte of
// a line end. So the cut can only come late, never early.
QByteArray keptText(View text)
{
    enum class Html { Text, Tag, Reference };
    Html html = Html::Text;
    bool cdata = false;
    qsizetype counted = 0;
    qsizetype units = 0;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i];
        if (!cdata && c == '<' && text.sliced(i).startsWith("<![CDATA[")) {
            cdata = true;
            i += 9;
            continue;
        }
        if (cdata && c == ']' && text.sliced(i).startsWith("]]>")) {
            cdata = false;
            i += 3;
            continue;
        }
        if (counted == SummaryWindow + 1 || (shown > DescriptionLength && units <= SummaryWindow))
            return text.first(i).toByteArray() + (cdata ? "]]>" : "");
        char decoded = c;
        if (c == '&' && !cdata) {
            // One of the five predefined references: amp, apos, lt, gt, quot.
            const View name = text.sliced(i + 1);
            decoded = name.startsWith("amp")    ? '&'
                      : name.startsWith("apos") ? '\''
                      : name.startsWith("lt")   ? '<'
                      : name.startsWith("gt")   ? '>'
                                                : '"';
            i = text.indexOf(';', i) + 1;
        } else {
            ++i;
            while (i < text.size() && (uchar(text[i]) & 0xC0) == 0x80)
                ++i;
        }
        if (c != '\r')
            ++counted;
        units += uchar(c) >= 0xF0 ? 2 : 1;
        const uchar d = uchar(decoded);
        if (html == Html::Reference) {
            if ((d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') ||
                d == '#')
                continue;
            html = Html::Text;
            if (d == ';')
                continue;
        }
        if (html == Html::Tag) {
            if (d == '>')
                html = Html::Text;
        } else if (d == '<') {
            html = Html::Tag;
        } else if (d == '&') {
            html = Html::Reference;
        } else if (surelyShown(d)) {
            ++shown;
        }
    }
    return text.toByteArray();
}

} // namespace

QByteArray SkimFeed(const QByteArray& body)
{
    if (!isUtf8Document(body))
        return body;
    QByteArray out;
    qsizetype copied = 0;
    qsizetype pos = 0;
    for (qsizetype lt = body.indexOf('<'); lt >= 0; lt = body.indexOf('<', pos)) {
        const View at = mid(body, lt);
        const auto skipTo = [&](const char* end, qsizetype skip) {
            const qsizetype found = body.indexOf(end, lt + skip);
            return found < 0 ? qsizetype(-1) : found + qsizetype(std::strlen(end));
        };
        if (at.startsWith("<!--")) {
            pos = skipTo("-->", 4);
        } else if (at.startsWith("<![CDATA[")) {
            pos = skipTo("]]>", 9);
        } else if (at.startsWith("<?")) {
            pos = skipTo("?>", 2);
        } else if (at.startsWith("<!")) {
            // A DOCTYPE may declare entities whose text holds anything: leave the feed whole.
            break;
        } else {
            const qsizetype gt = tagEnd(body, lt);
            if (gt < 0)
                break;
            pos = gt + 1;
            if (at.startsWith("</") || body[gt - 1] == '/')
                continue;
            for (const View name : Skimmed) {
                if (!mid(at, 1).startsWith(name) || at.size() <= 1 + name.size() ||
                    !isNameEnd(at[1 + name.size()]))
                    continue;
                const qsizetype end = skimmableEnd(body, gt + 1, name);
                if (end > gt + 1) {
                    out.append(mid(body, copied, gt + 1 - copied));
                    out.append(keptText(mid(body, gt + 1, end - gt - 1)));
                    copied = end;
                    pos = end;
                }
                break;
            }
        }
        if (pos < 0)
            break;
    }
    if (copied == 0)
        return body;
    return out.append(mid(body, copied));
}
