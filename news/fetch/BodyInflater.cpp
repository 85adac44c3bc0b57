/*
 * Decodes a response body piece by piece. The constructor picks the decoding from the encoding's
 * name, Feed appends what each piece decodes to to the caller's buffer, and Finish, called after
 * the last piece, tells whether the body was complete. Compressed pieces go to inflate, which
 * opens one zlib stream and keeps it between calls. The first fault is kept and makes later calls
 * fail.
 */
#include "news/fetch/BodyInflater.h"

#include <zlib.h>

struct BodyInflater::Stream
{
    z_stream z = {};
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

BodyInflater::BodyInflater(const QByteArray& encoding, qint64 limit)
    : encoding_(encoding.trimmed()), limit_(limit)
{
    const QByteArray name = encoding_.toLower();
    if (name.isEmpty() || name == "identity")
        kind_ = Kind::Identity;
    else if (name == "gzip" || name == "x-gzip")
        kind_ = Kind::Gzip;
    else if (name == "deflate")
        kind_ = Kind::Deflate;
    else
        kind_ = Kind::Unknown;
}

BodyInflater::~BodyInflater() = default;

bool BodyInflater::fail(Fault fault)
{
    if (fault_ == Fault::None)
        fault_ = fault;
    return false;
}

bool BodyInflater::Feed(const char* data, qsizetype size, QByteArray& out)
{
    if (fault_ != Fault::None)
        return false;
    fed_ += size;
    switch (kind_) {
    case Kind::Unknown:
        return fail(Fault::UnknownEncoding);
    case Kind::Identity:
        // The limit is held against the whole of out, so the caller passes the same buffer for
        // each piece and keeps nothing else in it. The test comes before the append, so out does
        // not grow past the limit.
        if (out.size() + size > limit_) {
            return fail(Fault::TooLarge);
        }
        out.append(data, size);
        return true;
    case Kind::Gzip:
    case Kind::Deflate:
        return inflate(data, size, out);
    }
    return false;
}

bool BodyInflater::inflate(const char* data, qsizetype size, QByteArray& out)
{
    if (ended_ || size == 0)
        return true; // what follows the stream's end is not part of the body
    if (!stream_) {
        // Meant as a zlib stream, but some servers send raw deflate: the first two bytes tell.
        int windowBits = 15 + 16;
        if (kind_ == Kind::Deflate) {
            pending_.append(data, size);
            if (pending_.size() < 2)
                return true;
            const auto first = uchar(pending_[0]), second = uchar(pending_[1]);
            // A zlib stream has 8 in the low four bits of its first byte, and its first two bytes
            // form a multiple of 31: 0x78 0x9c gives 8 and 30876 = 31 * 996, so 15. Other pairs
            // are read as raw deflate, -15.
            windowBits = (first & 0x0f) == 8 && (first * 256 + second) % 31 == 0 ? 15 : -15;
        }
        stream_ = std::make_unique<Stream>();
        if (inflateInit2(&stream_->z, windowBits) != Z_OK)
            return fail(Fault::Undecodable);
        stream_->open = true;
        if (!pending_.isEmpty()) {
            // pending_ already holds this piece too, so it alone is decoded. stream_ is set by
            // now, so the inner call goes straight on to zlib.
            const QByteArray first = std::exchange(pending_, {});
            return inflate(first.constData(), first.size(), out);
        }
    }
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    char buffer[64 * 1024];
    // A full buffer may leave output inside zlib even when the input is used up.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int status = ::inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return fail(Fault::Undecodable);
        const qsizetype produced = qsizetype(sizeof buffer - z.avail_out);
        if (out.size() + produced > limit_) {
            return fail(Fault::TooLarge);
        }
        out.append(buffer, produced);
        ended_ = status == Z_STREAM_END;
        // zlib can go no further without more input; the stream stays usable for the next piece.
        if (status == Z_BUF_ERROR && produced == 0)
            break;
    } while (!ended_ && (z.avail_in > 0 || z.avail_out == 0));
    return true;
}

bool BodyInflater::Finish()
{
    if (fault_ != Fault::None)
        return false;
    // An empty body (a 304, a 204) has nothing to decode, whatever the header says.
    if (kind_ == Kind::Identity || kind_ == Kind::Unknown || fed_ == 0 || ended_)
        return kind_ != Kind::Unknown || fed_ == 0;
    return fail(Fault::CutShort);
}
