#include "news/FeedReader.h"

#include "core/TextDecoding.h"
#include "news/CharacterReferences.h"
#include "news/FeedSkim.h"
#include "news/HeadlineText.h"

#include <QXmlStreamReader>

#include <optional>

namespace {

const QString AtomNs = QStringLiteral("http://www.w3.org/2005/Atom");
const QString Atom03Ns = QStringLiteral("http://purl.org/atom/ns#");
const QString UserlandNs = QStringLiteral("http://backend.userland.com/rss2");
const QString Rss10Ns = QStringLiteral("http://purl.org/rss/1.0/");
const QString Rss09Ns = QStringLiteral("http://my.netscape.com/rdf/simple/0.9/");
const QString XmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString ContentNs = QStringLiteral("http://purl.org/rss/1.0/modules/content/");

// Elements of the feed vocabularies themselves; a media:title or dc:title is someone else's.
bool isFeedElement(const QXmlStreamReader& xml)
{
    const QStringView ns = xml.namespaceUri();
    return ns.isEmpty() || ns == AtomNs || ns == Rss10Ns || ns == Rss09Ns || ns == UserlandNs ||
           ns == Atom03Ns;
}

bool isAtom(const QXmlStreamReader& xml)
{
    return xml.namespaceUri() == AtomNs || xml.namespaceUri() == Atom03Ns;
}

bool isRoot(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    return name == u"rss" || name == u"RDF" || (name == u"feed" && isAtom(xml));
}

// An element whose name says it is an item, whatever its letter case or vocabulary.
bool looksLikeItem(const QXmlStreamReader& xml)
{
    return xml.name().compare(u"item", Qt::CaseInsensitive) == 0 ||
           xml.name().compare(u"entry", Qt::CaseInsensitive) == 0;
}

// HTML's phrasing elements that mark up text within a line: the text runs on through their tags
// ("ft<sup>2</sup>" reads "ft2"). Any other tag parts words, as a line or block break does.
bool isInlineTag(QStringView tag)
{
    static const QStringList inlineNames{
        QStringLiteral("a"),      QStringLiteral("abbr"), QStringLiteral("b"),
        QStringLiteral("bdi"),    QStringLiteral("bdo"),  QStringLiteral("big"),
        QStringLiteral("cite"),   QStringLiteral("code"), QStringLiteral("data"),
        QStringLiteral("del"),    QStringLiteral("dfn"),  QStringLiteral("em"),
        QStringLiteral("font"),   QStringLiteral("i"),    QStringLiteral("ins"),
        QStringLiteral("kbd"),    QStringLiteral("mark"), QStringLiteral("nobr"),
        QStringLiteral("q"),      QStringLiteral("s"),    QStringLiteral("samp"),
        QStringLiteral("small"),  QStringLiteral("span"), QStringLiteral("strike"),
        QStringLiteral("strong"), QStringLiteral("sub"),  QStringLiteral("sup"),
        QStringLiteral("time"),   QStringLiteral("tt"),   QStringLiteral("u"),
        QStringLiteral("var"),    QStringLiteral("wbr")};
    if (tag.startsWith(u'/'))
        tag = tag.mid(1);
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetterOrNumber())
        ++end;
    return inlineNames.contains(tag.left(end), Qt::CaseInsensitive);
}

// A tag is "<" followed by a letter, "/", "!" or "?", up to the next ">"; a lone "<" is text,
// and so is every character a reference stood for.
QString stripMarkup(const QString& text, const QList<bool>& fromReference)
{
    QString out;
    out.reserve(text.size());
    // Text goes over in runs, from one tag to the next.
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0 && i + 1 < text.size();
         i = text.indexOf(u'<', i + 1)) {
        if (fromReference[i] || fromReference[i + 1])
            continue;
        const QChar next = text[i + 1];
        if (!next.isLetter() && next != u'/' && next != u'!' && next != u'?')
            continue;
        qsizetype close = i + 2;
        while (close < text.size() && (text[close] != u'>' || fromReference[close]))
            ++close;
        if (close == text.size())
            break;
        out += QStringView(text).sliced(copied, i - copied);
        if (!isInlineTag(QStringView(text).sliced(i + 1, close - i - 1)))
            out += u' ';
        copied = close + 1;
        i = close;
    }
    out += QStringView(text).sliced(copied);
    return out;
}

// How a title's text is meant: RSS titles are HTML in practice, Atom says so with its type.
enum class TitleType { Html, Text, Xhtml };

TitleType titleType(const QXmlStreamReader& xml)
{
    if (!isAtom(xml))
        return TitleType::Html;
    const QStringView type = xml.attributes().value(QStringLiteral("type"));
    if (type == u"html" || type == u"text/html")
        return TitleType::Html;
    if (type == u"xhtml" || type == u"application/xhtml+xml")
        return TitleType::Xhtml;
    return TitleType::Text;
}

// HTML is decoded once, over the text the XML reader gave: its references, then its markup.
QString cleanTitle(const QString& raw, TitleType type)
{
    QString text = raw;
    if (type == TitleType::Html) {
        QList<bool> fromReference;
        const QString decoded = DecodeCharacterReferences(raw, &fromReference);
        text = stripMarkup(decoded, fromReference);
    }
    return text.simplified().toUpper();
}

// A summary's type, as a title's; an Atom content of another media type has no text to show.
std::optional<TitleType> summaryType(const QXmlStreamReader& xml)
{
    const QStringView type = xml.attributes().value(QStringLiteral("type"));
    if (isAtom(xml) && !type.isEmpty() && type != u"text" && type != u"text/plain" &&
        titleType(xml) == TitleType::Text)
        return std::nullopt;
    return titleType(xml);
}

// The first characters, not ending in half a surrogate pair.
QString leftOnCharacter(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.left(text[length - 1].isHighSurrogate() ? length - 1 : length);
}

// Only the start of a summary is read, so a long one reads the same whether or not the skim cut
// it; a tag the window cuts in two goes.
QString cleanDescription(const QString& raw, TitleType type)
{
    const bool cut = raw.size() > SummaryWindow;
    QString text = leftOnCharacter(raw, SummaryWindow);
    // Plain text needs no decoding.
    if (type == TitleType::Html && (text.contains(u'&') || text.contains(u'<'))) {
        QList<bool> fromReference;
        QString decoded = DecodeCharacterReferences(text, &fromReference);
        if (cut) {
            for (qsizetype i = decoded.size() - 1; i >= 0; --i) {
                if (decoded[i] == u'>' && !fromReference[i])
                    break;
                if (decoded[i] == u'<' && !fromReference[i]) {
                    decoded.truncate(i);
                    fromReference.resize(i);
                    break;
                }
            }
        }
        text = stripMarkup(decoded, fromReference);
    }
    return leftOnCharacter(text.simplified(), DescriptionLength).trimmed();
}

// Only web addresses are kept: a feed's link is opened with a click, and another scheme could
// hand the click to any program on the desktop.
QString absoluteLink(const QUrl& base, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url = base.resolved(QUrl(trimmed));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QUrl elementBase(const QXmlStreamReader& xml, const QUrl& parent)
{
    const QStringView base = xml.attributes().value(XmlNs, QStringLiteral("base"));
    return base.isEmpty() ? parent : parent.resolved(QUrl(base.toString()));
}

class ItemReader
{
  public:
    ItemReader(QXmlStreamReader& xml, const QUrl& base) : xml(xml), itemBase(base) {}

    // Reads the children of the item whose start the reader is on, up to its end.
    FeedItem read()
    {
        QString title, guid, firstLink, alternate, permalink, summary, content;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"encoded" && xml.namespaceUri() == ContentNs) {
                readSummary(content);
                continue;
            }
            if (!isFeedElement(xml)) {
                xml.skipCurrentElement();
                continue;
            }
            const QStringView name = xml.name();
            const QUrl base = elementBase(xml, itemBase);
            if (name == u"title" && title.isEmpty()) {
                const TitleType type = titleType(xml);
                title =
                    cleanTitle(xml.readElementText(QXmlStreamReader::IncludeChildElements), type);
            } else if ((name == u"guid" || name == u"id") && guid.isEmpty()) {
                // An RSS guid is the item's address unless it says it is not.
                const bool isPermaLink =
                    name == u"guid" && xml.attributes()
                                               .value(QStringLiteral("isPermaLink"))
                                               .trimmed()
                                               .compare(u"false", Qt::CaseInsensitive) != 0;
                guid = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (isPermaLink)
                    permalink = absoluteLink(QUrl(), guid);
            } else if (name == u"link") {
                readLink(base, firstLink, alternate);
            } else if (name == u"description" || name == u"summary") {
                readSummary(summary);
            } else if (name == u"content") {
                readSummary(content);
            } else {
                xml.skipCurrentElement();
            }
        }
        FeedItem item;
        item.title = title;
        item.link = !alternate.isEmpty() ? alternate : !firstLink.isEmpty() ? firstLink : permalink;
        item.id = !guid.isEmpty() ? guid : !item.link.isEmpty() ? item.link : title;
        item.description = !summary.isEmpty() ? summary : content;
        return item;
    }

  private:
    // The first summary of its kind with text wins.
    void readSummary(QString& into)
    {
        const std::optional<TitleType> type = summaryType(xml);
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (into.isEmpty() && type)
            into = cleanDescription(text, *type);
    }

    // RSS gives the address as text, Atom as href; an Atom link without rel is the alternate.
    void readLink(const QUrl& base, QString& firstLink, QString& alternate)
    {
        const QXmlStreamAttributes attributes = xml.attributes();
        QString link;
        bool isAlternate = true;
        if (attributes.hasAttribute(QStringLiteral("href"))) {
            link = absoluteLink(base, attributes.value(QStringLiteral("href")).toString());
            const QStringView rel = attributes.value(QStringLiteral("rel"));
            isAlternate = rel.isEmpty() || rel == u"alternate";
            xml.skipCurrentElement();
        } else {
            link = absoluteLink(base, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        if (link.isEmpty())
            return;
        if (firstLink.isEmpty())
            firstLink = link;
        if (isAlternate && alternate.isEmpty())
            alternate = link;
    }

    QXmlStreamReader& xml;
    const QUrl itemBase;
};

// Undeclared entities are no fault where the document names an external DTD the reader does
// not fetch (RSS 0.91's declares HTML's Latin-1 names): HTML's names stand for their characters.
class HtmlEntityResolver : public QXmlStreamEntityResolver
{
  public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        QString out;
        for (const char32_t c : NamedReferenceCharacters(name).toUcs4())
            out += QStringLiteral("&#%1;").arg(uint(c));
        return out;
    }
};

bool namesExternalDtd(const QByteArray& body)
{
    const qsizetype doctype = body.indexOf("<!DOCTYPE");
    if (doctype < 0)
        return false;
    qsizetype i = doctype + 9;
    const auto skipBlanks = [&] {
        while (i < body.size() && QByteArrayView(" \t\r\n").contains(body[i]))
            ++i;
    };
    skipBlanks();
    while (i < body.size() && !QByteArrayView(" \t\r\n[>").contains(body[i]))
        ++i;
    skipBlanks();
    const QByteArrayView rest = QByteArrayView(body).sliced(i);
    return rest.startsWith("SYSTEM") || rest.startsWith("PUBLIC");
}

// The body from its first "<" when only blanks stand before it: blank lines before the XML
// declaration are common. A UTF-8 byte order mark goes too.
QByteArray trimmedBody(const QByteArray& body)
{
    qsizetype from = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype first = from;
    while (first < body.size() && QByteArrayView(" \t\r\n").contains(body[first]))
        ++first;
    if (first < body.size() && body[first] == '<')
        from = first;
    return from == 0 ? body : body.mid(from);
}

// UTF-16 and UTF-32 documents show it in their first bytes; the XML reader reads those itself.
bool isWideDocument(const QByteArray& body)
{
    return body.startsWith("\xFE\xFF") || body.startsWith("\xFF\xFE") ||
           (body.size() >= 2 && (body[0] == 0 || body[1] == 0));
}

FeedReadResult readDocument(const QByteArray& body, const QUrl& baseUrl,
                            const QByteArray& contentType)
{
    FeedReadResult result;
    QXmlStreamReader xml;
    // The encoding the document declares, else the one its Content-Type names, else UTF-8; text
    // that is not what it claims is read as Windows-1252, the commonest mistake.
    if (isWideDocument(body)) {
        xml.addData(body);
    } else {
        QByteArray encoding = DeclaredXmlEncoding(body);
        if (encoding.isEmpty())
            encoding = PageCharset(contentType, {});
        if (!encoding.isEmpty() && !IsKnownCharset(encoding)) {
            result.error = QStringLiteral("The feed's encoding %1 is not known")
                               .arg(QString::fromLatin1(encoding));
            return result;
        }
        xml.addData(DecodeText(body, encoding));
    }
    HtmlEntityResolver resolver;
    if (namesExternalDtd(body))
        xml.setEntityResolver(&resolver);
    // The base address in force at each open element, the document's own address below them.
    QList<QUrl> bases{baseUrl};
    bool rootSeen = false;
    qsizetype itemLike = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!rootSeen) {
                rootSeen = true;
                if (!isRoot(xml)) {
                    result.error = QStringLiteral("The document is not an RSS or Atom feed");
                    return result;
                }
            }
            const QUrl base = elementBase(xml, bases.last());
            const QStringView name = xml.name();
            if (looksLikeItem(xml))
                ++itemLike;
            if ((name == u"item" || name == u"entry") && isFeedElement(xml)) {
                FeedItem item = ItemReader(xml, base).read();
                if (!item.title.isEmpty())
                    result.items.append(std::move(item));
                continue;
            }
            bases.append(base);
        } else if (token == QXmlStreamReader::EndElement) {
            bases.removeLast();
        }
    }
    if (xml.hasError()) {
        result.items.clear();
        result.error = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return result;
    }
    if (!rootSeen) {
        result.error = QStringLiteral("The document is empty");
        return result;
    }
    // A feed in a vocabulary the reader does not know must not pass for an empty one.
    if (result.items.isEmpty() && itemLike > 0) {
        result.error = QStringLiteral("None of the feed's %1 items has a title the reader knows")
                           .arg(itemLike);
        return result;
    }
    result.wellFormed = true;
    return result;
}

} // namespace

FeedReadResult ReadFeed(const QByteArray& body, const QUrl& baseUrl, const QByteArray& contentType)
{
    return readDocument(SkimFeed(trimmedBody(body)), baseUrl, contentType);
}

FeedReadResult ReadWholeFeed(const QByteArray& body, const QUrl& baseUrl,
                             const QByteArray& contentType)
{
    return readDocument(trimmedBody(body), baseUrl, contentType);
}
