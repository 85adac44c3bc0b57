#pragma once

#include <QByteArray>
#include <QString>

// Stored and downloaded bytes as text: decoded with the declared charset when it is known (pages
// that say Latin-1 or ASCII are read as Windows-1252, as browsers do), else as UTF-8 when they
// are valid UTF-8, else as Windows-1252, one byte a character.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset = {});

// Whether DecodeText knows the charset of that name.
bool IsKnownCharset(const QByteArray& charset);
