// The request and the result between the client and its transfer helper: what is encoded comes
// back the same, bytes of every value included, and anything else is refused.
#include "news/fetch/FetchMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(FetchMessageTest, RequestsAndResultsComeBackWhole)
{
    FetchRequest request;
    request.Url = "http://127.0.0.1:8080/a%20b?c=1";
    // The first header holds quotes and a colon, the character that also ends a length in the
    // encoding. The second is nine characters of text and two bytes outside plain text, 11 in all.
    // The empty third one must come back as an element and not vanish.
    request.Headers = {"If-None-Match: \"x:1\"", QByteArray("X-Bytes: \x01\xff", 11), ""};
    request.Proxy = "http://127.0.0.1:3128";
    request.TransferTimeout = 300;
    // This is the largest signed 32-bit number, so a decoder that overflows one step early would
    // show here.
    request.Deadline = 2147483647;
    request.CertFile = "/tmp/ca 1.pem";
    const std::optional<FetchRequest> back = FetchRequest::Decode(request.Encode());
    // The lines below dereference the optional, so the test has to stop here if decoding failed.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Url, request.Url);
    EXPECT_EQ(back->Headers, request.Headers);
    EXPECT_EQ(back->Proxy, request.Proxy);
    EXPECT_EQ(back->TransferTimeout, 300);
    EXPECT_EQ(back->Deadline, 2147483647);
    EXPECT_EQ(back->CertFile, request.CertFile);
    // The list was never filled: it must come back with no elements, not with one empty element.
    EXPECT_TRUE(back->CertDirs.isEmpty());

    FetchResult result;
    result.Outcome = FetchOutcome::Ok;
    // The literal is split because the c of "cher" is a hex digit and would be read as part of the
    // escape before it.
    result.Host = "b\xc3\xbc"
                  "cher.example";
    result.Header = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n";
    // The explicit length keeps the leading NUL, at which a plain C string would end, and leaves a
    // body that looks like the encoding's own colon and digits.
    result.Body = QByteArray("\0:9", 3);
    result.FinalUrl = "http://127.0.0.1/";
    const std::optional<FetchResult> got = FetchResult::Decode(result.Encode());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Outcome, FetchOutcome::Ok);
    EXPECT_EQ(got->Host, result.Host);
    EXPECT_EQ(got->Header, result.Header);
    EXPECT_EQ(got->Body, result.Body);
    EXPECT_EQ(got->FinalUrl, result.FinalUrl);
    EXPECT_TRUE(got->PermanentUrl.isEmpty());
}

TEST(FetchMessageTest, AnythingElseIsRefused)
{
    FetchResult result;
    // The rows that cut with mid count on an outcome of one digit: "1:3" is three characters,
    // hence the + 3 after the tag's size.
    result.Outcome = FetchOutcome::Stalled;
    result.Host = "127.0.0.1";
    const QByteArray whole = result.Encode();
    // A field is its length in decimal, a colon and then its bytes: "zarvane-fetch result 1" has
    // 22 characters. The request's tag has one more, hence its 23.
    const QByteArray tag = "22:zarvane-fetch result 1";
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"nothing", ""},
        {"cut short", whole.left(whole.size() - 1)},
        {"a byte more", whole + "x"},
        {"a request's tag", "23:zarvane-fetch request 1" + whole.mid(tag.size())},
        {"no length", ":" + whole},
        {"a length beyond the end", tag + "1:3" + "99:x"},
        {"a length that is no number", tag + "1x:3"},
        {"a signed number", tag + "2:+3" + whole.mid(tag.size() + 3)},
        {"an outcome out of range", tag + "3:999" + whole.mid(tag.size() + 3)},
        {"a length of eleven digits", tag + "00000000001:3" + whole.mid(tag.size() + 3)},
    };
    // The row with eleven digits gives the right length, 1, and is still refused: the number of
    // digits is bounded, not only the value.
    for (const auto& c : cases)
        EXPECT_FALSE(FetchResult::Decode(c.bytes)) << c.name;
    // The unaltered bytes decode, so the refusals above come from what each row changed and not
    // from a bad start.
    EXPECT_TRUE(FetchResult::Decode(whole));

    FetchRequest request;
    // Two headers, so that a whole one can be missing: "4:B: 2" is six bytes, the length, the
    // colon and the four bytes of the header.
    request.Headers = {"A: 1", "B: 2"};
    QByteArray encoded = request.Encode();
    // One header fewer than the count says.
    encoded.chop(QByteArray("4:B: 2").size());
    EXPECT_FALSE(FetchRequest::Decode(encoded));
}

} // namespace
