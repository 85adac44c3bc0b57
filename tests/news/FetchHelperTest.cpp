// The client's side of the transfer helper: whatever the helper does, a Get ends with a failure
// that says what went wrong, never a success and never a crash.
#include "news/HttpClient.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Every row ends in a failed Get, whether the helper never starts, dies, answers badly or never
// answers. The rows differ in the program and in the mode it is given, and the checks in the loop
// are the same for each.
TEST(FetchHelperTest, AHelperThatFailsGivesAFailedGet)
{
    const struct
    {
        const char* mode;
        QString program;
        // Only the beginning of the error text is compared, so the client may add details after
        // it.
        QString error;
    } cases[] = {
        {"", QStringLiteral("/nonexistent/zarvane-fetch"),
         QStringLiteral("The transfer helper /nonexistent/zarvane-fetch could not be started")},
        {"crash", ZARVANE_FAKE_FETCH, QStringLiteral("The transfer helper crashed")},
        {"status", ZARVANE_FAKE_FETCH, QStringLiteral("The transfer helper ended with status 3")},
        {"garbage", ZARVANE_FAKE_FETCH,
         QStringLiteral("The transfer helper gave a malformed result")},
        {"truncated", ZARVANE_FAKE_FETCH,
         QStringLiteral("The transfer helper gave a malformed result")},
        {"", ZARVANE_FAKE_FETCH, QStringLiteral("The transfer helper gave a malformed result")},
        {"flood", ZARVANE_FAKE_FETCH,
         QStringLiteral("The transfer helper gave a malformed result")},
        {"hang", ZARVANE_FAKE_FETCH, QStringLiteral("No complete response within 0.5 s")},
    };
    for (const auto& c : cases) {
        // The mode travels in the environment, which a child process inherits when it starts, so
        // it has to be set before Get.
        qputenv("ZARVANE_FAKE_FETCH", c.mode);
        const ScopedFetchProgramForTesting fake(c.program);
        HttpClient client;
        // These 500 ms are the "0.5 s" in the text the hang row expects, so the two have to change
        // together.
        client.setDeadline(500);
        const HttpResult result = client.Get("http://127.0.0.1:9/page");
        EXPECT_FALSE(result.Ok) << c.mode;
        EXPECT_TRUE(result.Body.isEmpty()) << c.mode;
        EXPECT_TRUE(result.ErrorText.startsWith(c.error))
            << c.mode << ": " << result.ErrorText.toStdString();
        EXPECT_FALSE(client.StillExecuting()) << c.mode;
    }
    // An EXPECT that fails does not leave the loop, so the variable is removed even after a bad
    // row and no later test in this process inherits the last mode.
    qunsetenv("ZARVANE_FAKE_FETCH");
}

// The helper takes only a whole request, and says nothing on its result channel otherwise.
TEST(FetchHelperTest, TheHelperRefusesWhatIsNoRequest)
{
    // In turn: no input, text without the leading tag, a correct tag of 23 characters with no
    // fields after it, and a length of eleven digits with one byte behind it.
    for (const QByteArray input :
         {QByteArray(), QByteArray("GET / HTTP/1.1\r\n\r\n"),
          QByteArray("23:zarvane-fetch request 1"), QByteArray("99999999999:x")}) {
        QProcess helper;
        helper.start(QStringLiteral(ZARVANE_FETCH_PROGRAM), {});
        ASSERT_TRUE(helper.waitForStarted()) << helper.errorString().toStdString();
        helper.write(input);
        // This gives the helper its end of input; a helper reading to the end would otherwise go
        // on waiting for more.
        helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << input.toStdString();
        EXPECT_EQ(helper.exitCode(), 2) << input.toStdString();
        EXPECT_TRUE(helper.readAllStandardOutput().isEmpty()) << input.toStdString();
    }
}

} // namespace
