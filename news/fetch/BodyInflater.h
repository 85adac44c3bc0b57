#pragma once

#include <QByteArray>

#include <memory>

// A response body made whole again as it arrives, from what its Content-Encoding says: gzip and
// deflate (a zlib stream, or raw deflate as some servers send it) are inflated, no encoding or
// "identity" is the body itself. libcurl's own decoding takes a compressed stream that ends early
// for a whole one, so the transfer helper decodes here. At most limit bytes come out.
class BodyInflater
{
  public:
    BodyInflater(const QByteArray& encoding, qint64 limit);
    ~BodyInflater();
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;

    // Why the body cannot be had.
    enum class Fault { None, UnknownEncoding, Undecodable, TooLarge, CutShort };

    // Appends what data decodes to to out; false once the body cannot be had (fault says why).
    bool Feed(const char* data, qsizetype size, QByteArray& out);
    // Whether the body has ended where its encoding says it ends; false sets the fault.
    bool Finish();

    bool TooLarge() const { return fault_ == Fault::TooLarge; }
    Fault fault() const { return fault_; }
    const QByteArray& Encoding() const { return encoding_; }

  private:
    bool inflate(const char* data, qsizetype size, QByteArray& out);
    bool fail(Fault fault);

    struct Stream;
    enum class Kind { Identity, Gzip, Deflate, Unknown };
    Kind kind_;
    QByteArray encoding_;
    qint64 limit_;
    std::unique_ptr<Stream> stream_;
    QByteArray pending_; // the first byte of a deflate body, until the second tells its form
    qint64 fed_ = 0;
    bool ended_ = false;
    Fault fault_ = Fault::None;
};
