// libcurl is opened by the first transfer, not when a client is made (the program makes its
// clients at start). A test binary of its own: nothing else in the process may have run a
// transfer before.
#include "news/HttpClient.h"

#include "common/TestHttpServer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool CurlMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly)) << "cannot read /proc/self/maps";
    return maps.readAll().contains("/libcurl");
}

TEST(HttpClientLoadTest, LibcurlIsOpenedByTheFirstTransfer)
{
    TestHttpServer server;
    server.serve("/page", "the page", "text/plain");
    server.start();
    HttpClient first;
    HttpClient second;
    EXPECT_FALSE(CurlMapped());

    const HttpResult result = first.Get(server.url("/page"));
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Body, "the page");
    EXPECT_TRUE(CurlMapped());
    // The second client shares what the first opened.
    EXPECT_EQ(second.Get(server.url("/page")).Body, "the page");
}

} // namespace
