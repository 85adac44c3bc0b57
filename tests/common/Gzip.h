#pragma once

// Data compressed as a server sends it with "Content-Encoding: gzip" or "deflate": windowBits as
// zlib takes them (15 + 16 gzip, 15 a zlib stream, -15 the raw deflate some servers send).

#include <QByteArray>

#include <zlib.h>

inline QByteArray Gzip(const QByteArray& data, int windowBits = 15 + 16)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
