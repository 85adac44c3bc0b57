#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The program's own pictures are PNG, which Qt reads by itself. Asked for an image of any format,
// Qt first loads every image-format plugin to ask whether it reads it: these read PNG alone.
// A null pixmap when the bytes are not a PNG image.
QPixmap PngImage(const QString& path);
QPixmap PngImage(const QByteArray& bytes);
