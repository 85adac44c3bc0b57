#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// HTML character references (named, decimal, hexadecimal) decoded in one pass from the start, as
// HTML reads them in text; the scan goes on after each decoded character, so "&amp;amp;" gives
// "&amp;". A named reference is any name of HTML's whole table followed by its ";", matching
// letter case exactly, or one of the legacy names that may stand without it ("&copy 2026"); where
// the longer name is not one, the longest legacy name it starts with is taken ("&notit;" gives
// "¬it;"). Numeric ones end at the first character that is not a digit, a ";" there being part
// of them. A no-break space decodes to a blank. When fromReference is given it receives one flag
// per character of the result, set where a reference stood.
QString DecodeCharacterReferences(QStringView text, QList<bool>* fromReference = nullptr);

// The same for an attribute's value, where a legacy name without its ";" stays as written when a
// letter, a digit or "=" follows ("?a=1&copy=2" is an address, not a copyright sign).
QString DecodeAttributeReferences(QStringView text);

// The characters HTML's named reference "&name;" stands for; empty when it is no name.
QString NamedReferenceCharacters(QStringView name);
