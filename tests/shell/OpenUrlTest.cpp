#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

TEST(WebLink, AcceptsOnlyAbsoluteWebAddresses)
{
    const struct
    {
        const char* link;
        bool accepted;
    } cases[] = {
        {"http://news.example.com/story?id=1", true},
        {"https://news.example.com/a b", true},
        {"HTTPS://NEWS.EXAMPLE.COM/", true},
        {"  http://news.example.com/  ", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://news.example.com/x", false},
        {"mailto:someone@example.com", false},
        {"/relative/story.html", false},
        {"news.example.com/story", false},
        {"http:///no-host", false},
        {"", false},
        {"Tag", false},
        {"http://bank.example.com@127.0.0.1/login", false},
        {"https://user:secret@news.example.com/", false},
        {"http://news.example.com/a@b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebLink(QString::fromLatin1(c.link)).isValid(), c.accepted) << c.link;
}

TEST(OpenWebLink, RefusedLinksNeverReachTheDesktop)
{
    EXPECT_FALSE(OpenWebLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenWebLink(QString()));
    EXPECT_FALSE(OpenWebLink(QStringLiteral("http://bank.example.com@127.0.0.1/login")));
}

TEST(MailLink, TheAddressCannotAddFields)
{
    const QUrl plain = MailLink("support@zarvane.example", "Zarvane");
    EXPECT_EQ(plain.toEncoded(), QByteArray("mailto:support@zarvane.example?subject=Zarvane"));

    // A stored address with its own query, recipients and fragment stays one address.
    const QUrl hostile =
        MailLink("a@b.example?cc=spy@evil.example&body=x, c@d.example#f", "Zarvane");
    ASSERT_TRUE(hostile.isValid());
    EXPECT_EQ(QUrlQuery(hostile).queryItems().size(), 1);
    EXPECT_EQ(QUrlQuery(hostile).queryItemValue(QStringLiteral("subject")),
              QStringLiteral("Zarvane"));
    EXPECT_TRUE(hostile.fragment().isEmpty());
    EXPECT_EQ(hostile.path(QUrl::FullyDecoded),
              QStringLiteral("a@b.example?cc=spy@evil.example&body=x, c@d.example#f"));
    EXPECT_TRUE(hostile.toEncoded().startsWith("mailto:a@b.example%3Fcc%3Dspy@evil.example%26"));

    EXPECT_EQ(MailLink("", "Zarvane").toEncoded(), QByteArray("mailto:?subject=Zarvane"));
}

} // namespace
