/*
 * Writes and reads the messages that carry a request or a result as one run of bytes. Encoding
 * puts a tag and then the fields in a fixed order, each with its length before it; decoding walks
 * the same order through Fields and gives nothing unless each field fits and the bytes end exactly
 * after the last. Encode and Decode of a type must therefore change together.
 */
#include "news/fetch/FetchMessage.h"

#include <limits>

namespace {

constexpr char kRequestTag[] = "zarvane-fetch request 1";
constexpr char kResultTag[] = "zarvane-fetch result 1";

// "abc" becomes "3:abc" and an empty field "0:". The length goes first, so the bytes may hold
// anything, colons and zero bytes included.
void put(QByteArray& out, const QByteArray& field)
{
    out += QByteArray::number(field.size());
    out += ':';
    out += field;
}

void put(QByteArray& out, qint64 number)
{
    put(out, QByteArray::number(number));
}

template <typename... Field> QByteArray message(const char* tag, const Field&... fields)
{
    QByteArray out;
    put(out, QByteArray(tag));
    (put(out, fields), ...);
    return out;
}

// Reads the fields of one message in order; the first fault makes every later read fail.
class Fields
{
  public:
    explicit Fields(const QByteArray& bytes) : bytes_(bytes) {}

    bool Next(QByteArray& field)
    {
        // Takes at most ten digits for the length, so it cannot overflow; with an eleventh the
        // next character is no colon and the field is refused.
        qsizetype colon = at_;
        while (colon < bytes_.size() && colon - at_ < 10 && bytes_[colon] >= '0' &&
               bytes_[colon] <= '9')
            ++colon;
        if (!ok_ || colon == at_ || colon >= bytes_.size() || bytes_[colon] != ':')
            return ok_ = false;
        bool number = false;
        const qint64 size = bytes_.mid(at_, colon - at_).toLongLong(&number);
        // Compared with the bytes left after the colon: "5:abc" is refused, because only three
        // follow.
        if (!number || size > bytes_.size() - colon - 1)
            return ok_ = false;
        field = bytes_.mid(colon + 1, size);
        at_ = colon + 1 + size;
        return true;
    }

    // Reads a field as a decimal number within low and high, both included. An empty field, "+5"
    // or a number out of range fails and spoils the reader for later fields too.
    bool Number(qint64 low, qint64 high, qint64& value)
    {
        QByteArray text;
        if (!Next(text))
            return false;
        bool number = false;
        value = text.toLongLong(&number);
        // Digits only: no sign, no blanks, nothing toLongLong would forgive.
        for (const char c : text)
            number = number && c >= '0' && c <= '9';
        return ok_ = number && value >= low && value <= high;
    }

    bool Int(int& value)
    {
        qint64 number = 0;
        if (!Number(0, std::numeric_limits<int>::max(), number))
            return false;
        value = int(number);
        return true;
    }

    bool Tag(const char* tag)
    {
        QByteArray field;
        return Next(field) && (ok_ = field == tag);
    }

    bool AtEnd() const { return ok_ && at_ == bytes_.size(); }

  private:
    // A reference, so the message must outlive the reader.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

} // namespace

QByteArray FetchRequest::Encode() const
{
    // The count of headers goes last among the fixed fields, since Decode needs it to know how
    // many fields follow.
    QByteArray out = message(kRequestTag, Url, Proxy, qint64(TransferTimeout), qint64(Deadline),
                             CertFile, CertDirs, qint64(Headers.size()));
    for (const QByteArray& header : Headers)
        put(out, header);
    return out;
}

std::optional<FetchRequest> FetchRequest::Decode(const QByteArray& bytes)
{
    FetchRequest request;
    Fields fields(bytes);
    qint64 headers = 0;
    if (!fields.Tag(kRequestTag) || !fields.Next(request.Url) || !fields.Next(request.Proxy) ||
        !fields.Int(request.TransferTimeout) || !fields.Int(request.Deadline) ||
        !fields.Next(request.CertFile) || !fields.Next(request.CertDirs) ||
        !fields.Number(0, 10000, headers))
        return std::nullopt;
    for (qint64 i = 0; i < headers; ++i) {
        QByteArray header;
        if (!fields.Next(header))
            return std::nullopt;
        request.Headers.append(header);
    }
    if (!fields.AtEnd())
        return std::nullopt;
    return request;
}

QByteArray FetchResult::Encode() const
{
    return message(kResultTag, qint64(Outcome), Host, Detail, Header, Body, FinalUrl, PermanentUrl);
}

std::optional<FetchResult> FetchResult::Decode(const QByteArray& bytes)
{
    FetchResult result;
    Fields fields(bytes);
    qint64 outcome = 0;
    // Other is the upper bound for the outcome, so it has to stay the last enumerator: one added
    // after it would be refused here.
    if (!fields.Tag(kResultTag) || !fields.Number(0, qint64(FetchOutcome::Other), outcome) ||
        !fields.Next(result.Host) || !fields.Next(result.Detail) || !fields.Next(result.Header) ||
        !fields.Next(result.Body) || !fields.Next(result.FinalUrl) ||
        !fields.Next(result.PermanentUrl) || !fields.AtEnd())
        return std::nullopt;
    result.Outcome = FetchOutcome(outcome);
    return result;
}
