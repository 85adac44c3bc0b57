#pragma once

#include <QByteArray>

// A feed with the text of its summaries (description, content:encoded, summary, content) left
// out beyond the part the reader takes descriptions from (at most SummaryWindow characters, less
// once the text surely holds a whole description), wherever
// leaving it out cannot change what the feed reader reads or whether the feed is
// well-formed: the body holds no markup but a CDATA section, only the five predefined entity
// references, and only characters XML allows, in a UTF-8 document without a DOCTYPE. Such text
// is most of a feed's bytes and none of a headline's; anything else is left as it is.
QByteArray SkimFeed(const QByteArray& body);

// The encoding an XML declaration at the start of body names, lower-cased; empty when there is
// none, "?" when the declaration is cut short.
QByteArray DeclaredXmlEncoding(const QByteArray& body);
