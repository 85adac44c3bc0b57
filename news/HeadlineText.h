#pragma once

#include <QByteArray>
#include <QString>

// The charset a page declares: the charset parameter of its Content-Type, else a charset given by
// a <meta> element near its top; empty when it declares none.
QByteArray PageCharset(const QByteArray& contentType, const QByteArray& page);

// A headline's bytes as the ticker shows them: decoded with the declared charset when it is
// known, else as UTF-8 when they are valid UTF-8, else as Windows-1252; then upper-cased.
QString HeadlineCaption(const QByteArray& headline, const QByteArray& charset);
