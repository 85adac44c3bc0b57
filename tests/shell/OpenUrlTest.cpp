#include "platform/OpenUrl.h"
#include "platform/LinkOpener.h"

#include "ShellFixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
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

// Log messages of the link category, collected while the guard lives.
class LinkLog
{
  public:
    LinkLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zarvane.links.debug=true"));
        lines_ = &lines;
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "zarvane.links") == 0)
                    lines_->append(text);
            });
    }
    ~LinkLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines;

  private:
    static inline QStringList* lines_ = nullptr;
    QtMessageHandler previous_;
};

// With no browser to start, xdg-open talks at length and fails: its words go to the debug log,
// the user is told once, whatever the number of clicks; xdg-open missing altogether is told too.
TEST(LinkOpener, NoBrowserIsToldOnceAndXdgOpenSpeaksOnlyToTheLog)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile stub(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17; do\n"
               "  echo \"xdg-open: line $i\" >&2\ndone\nexit 3\n");
    stub.close();
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");

    for (const bool present : {true, false}) {
        qputenv("PATH", present ? bin.path().toUtf8() + ':' + path : bin.filePath("none").toUtf8());
        LinkLog log;
        LinkOpener opener;
        QSignalSpy failed(&opener, &LinkOpener::Failed);
        for (int k = 1; k <= 2; ++k)
            QDesktopServices::openUrl(QUrl(QStringLiteral("https://news.example.com/%1").arg(k)));
        ASSERT_TRUE(WaitFor([&] {
            return log.lines.filter(QStringLiteral("not opened")).size() == 2;
        })) << log.lines.join('\n').toStdString();
        ASSERT_EQ(failed.size(), 1) << present;
        const QString told = failed[0][0].toString();
        EXPECT_TRUE(told.startsWith("https://news.example.com/")) << told.toStdString();
        EXPECT_TRUE(told.contains(present ? "no browser was found"
                                          : "xdg-open, which opens it, cannot be started"))
            << told.toStdString();
        if (present)
            for (int line = 1; line <= 17; ++line)
                EXPECT_EQ(
                    log.lines
                        .filter(QRegularExpression(QStringLiteral("xdg-open: line %1$").arg(line)))
                        .size(),
                    2)
                    << line;
    }
    qputenv("PATH", path);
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
