// The transfers run in the helper process: after real Gets the client's own process maps none of
// libcurl and the TLS libraries under it. A test binary of its own, so that nothing else in the
// process loads them.
#include "news/HttpClient.h"

#include "common/TestHttpServer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Maps()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly)) << "cannot read /proc/self/maps";
    return maps.readAll();
}

TEST(HttpClientLoadTest, TransfersLeaveLibcurlOutOfTheProcess)
{
    TestHttpServer server;
    server.serve("/page", "the page", "text/plain");
    server.start();
    HttpClient first;
    HttpClient second;
    const HttpResult result = first.Get(server.url("/page"));
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Body, "the page");
    EXPECT_EQ(second.Get(server.url("/page")).Body, "the page");

    const QByteArray maps = Maps();
    for (const char* library : {"/libcurl", "/libnghttp2", "/libssh2", "/librtmp", "/libgnutls"})
        EXPECT_FALSE(maps.contains(library)) << library << " is mapped";
}

} // namespace
