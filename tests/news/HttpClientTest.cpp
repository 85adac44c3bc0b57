#include "news/HttpClient.h"
#include "platform/NestedLoop.h"

#include "common/Gzip.h"
#include "common/RawHttpServer.h"
#include "common/TestHttpServer.h"
#include "common/Tinyproxy.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class HttpClientTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        server.server().set_keep_alive_max_count(1);
        server.serve("/page", page, "text/html; charset=utf-8");
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        server.server().Get(R"(/hop/(\d+))",
                            [](const httplib::Request& req, httplib::Response& res) {
                                const int n = std::stoi(req.matches[1]);
                                if (n == 0)
                                    res.set_content("arrived", "text/plain");
                                else
                                    res.set_redirect("/hop/" + std::to_string(n - 1));
                            });
        server.server().Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop2");
        });
        server.server().Get("/loop2", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server.server().Get("/perm", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/perm2", 301);
        });
        server.server().Get("/perm2", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hop/1", 308);
        });
        server.server().Get("/temp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/perm", 307);
        });
        server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 1000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.server().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpClient::MaxBodyBytes + 1, 'x'),
                            "application/octet-stream");
        });
        server.server().Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    if (offset > size_t(HttpClient::MaxBodyBytes) + 1024 * 1024)
                        sink.done();
                    else
                        sink.write(std::string(64 * 1024, 'y').data(), 64 * 1024);
                    return true;
                });
        });
        server.server().Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpClient::MaxBodyBytes, 'z'), "application/octet-stream");
        });
        server.start();
    }

    // The stalled handler lets go; the client goes before the server, closing its connections.
    void TearDown() override { release = true; }

    // Ends with "[end]" and holds NUL and high bytes: every one of them must arrive.
    const QByteArray page = QByteArray("[message]\r\nhello \0\xff world\r\n[end]", 33);
    std::atomic<bool> release = false;
    TestHttpServer server;
    HttpClient client;
};

// What the tray's tip and --status show after a failed transfer: who failed, and how.
TEST_F(HttpClientTest, AFailureIsNamedInOneShortLine)
{
    TestHttpServer closed;
    closed.start();
    const QByteArray url = closed.url("/page");
    const QByteArray port = url.mid(url.lastIndexOf(':') + 1).split('/').first();
    closed.stop();

    const HttpResult direct = client.Get(url);
    EXPECT_FALSE(direct.Ok);
    EXPECT_EQ(direct.ErrorText, "127.0.0.1: connection refused");

    ASSERT_TRUE(client.setProxy(true, "127.0.0.1", port));
    const HttpResult proxied = client.Get(server.url("/page"));
    EXPECT_FALSE(proxied.Ok);
    EXPECT_EQ(proxied.ErrorText, "proxy 127.0.0.1:" + port + " refused the connection");
}

} // namespace

TEST_F(HttpClientTest, BodyAndRebuiltHeaderBlock)
{
    const HttpResult result = client.Get(server.url("/page"));
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Body, page);
    EXPECT_TRUE(result.Header.startsWith("HTTP/1.1 200 OK\r\n")) << result.Header.constData();
    EXPECT_TRUE(result.Header.contains("\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(result.Header.endsWith("\r\n"));
    EXPECT_EQ(result.Status, "200");
    EXPECT_EQ(result.ContentType, "text/html; charset=utf-8");
    EXPECT_FALSE(client.StillExecuting());
}

TEST_F(HttpClientTest, AnErrorStatusIsACompletedResponse)
{
    const HttpResult result = client.Get(server.url("/missing"));
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Status, "404");
    EXPECT_EQ(result.Body, "gone");
}

TEST(HttpClientStatus, StatusIsTheSecondBlankSeparatedWord)
{
    EXPECT_EQ(HttpClient::StatusOf("HTTP/1.1 200 OK\r\n"), "200");
    EXPECT_EQ(HttpClient::StatusOf("HTTP/1.0  404 Not Found"), "");
    EXPECT_EQ(HttpClient::StatusOf("HTTP/1.1 302 \r\n"), "302");
    EXPECT_EQ(HttpClient::StatusOf("HTTP/1.1 200"), "");
    EXPECT_EQ(HttpClient::StatusOf(""), "");
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithinBounds)
{
    struct Case
    {
        std::string path;
        bool ok;
    };
    const Case cases[] = {
        {"/hop/5", true},    // five redirects
        {"/hop/6", false},   // one too many
        {"/loop", false},    // a loop
        {"/to-file", false}, // only http and https
    };
    for (const Case& c : cases) {
        const HttpResult result = client.Get(server.url(c.path));
        EXPECT_EQ(result.Ok, c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(result.Body, "arrived");
        }
    }
}

// Where the resource now lives is what the permanent redirects at the start of the chain say;
// a temporary one ends it.
TEST_F(HttpClientTest, ThePermanentAddressIsWhereThePermanentRedirectsLead)
{
    const struct
    {
        std::string path;
        std::string permanent; // empty: none
    } cases[] = {
        {"/page", ""},
        {"/perm", "/hop/1"}, // 301, 308, then a 302
        {"/temp", ""},       // 307 first
        {"/hop/2", ""},
    };
    for (const auto& c : cases) {
        const HttpResult result = client.Get(server.url(c.path));
        ASSERT_TRUE(result.Ok) << c.path;
        EXPECT_EQ(result.PermanentUrl,
                  c.permanent.empty() ? QUrl() : QUrl(QString::fromLatin1(server.url(c.permanent))))
            << c.path;
    }
    // An address written otherwise than the client writes it has not moved.
    const QByteArray upper = server.url("/page").replace("http://", "HTTP://");
    EXPECT_TRUE(client.Get(upper).PermanentUrl.isEmpty());
}

TEST_F(HttpClientTest, OnlyHttpAddressesAreFetched)
{
    for (const QByteArray url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "", "not a url",
                                 "http://", "javascript:alert(1)"}) {
        const HttpResult result = client.Get(url);
        EXPECT_FALSE(result.Ok) << url.constData();
        EXPECT_FALSE(result.ErrorText.isEmpty());
    }
}

TEST_F(HttpClientTest, BodiesAreBounded)
{
    EXPECT_FALSE(client.Get(server.url("/huge")).Ok);
    EXPECT_FALSE(client.Get(server.url("/huge-chunked")).Ok);
    const HttpResult exact = client.Get(server.url("/exact"));
    ASSERT_TRUE(exact.Ok);
    EXPECT_EQ(exact.Body.size(), HttpClient::MaxBodyBytes);
}

TEST_F(HttpClientTest, StalledServerTimesOut)
{
    client.setTransferTimeout(300);
    const HttpResult result = client.Get(server.url("/stall"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(client.StillExecuting());
}

TEST_F(HttpClientTest, RefusedConnectionFails)
{
    TestHttpServer closed;
    closed.start();
    const QByteArray url = closed.url("/page");
    closed.stop();
    EXPECT_FALSE(client.Get(url).Ok);
}

TEST_F(HttpClientTest, CancelEndsTheWaitingTransfer)
{
    QTimer::singleShot(100, &client, [this] { client.Cancel(); });
    const HttpResult result = client.Get(server.url("/stall"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(client.StillExecuting());
}

// The shutdown asked for while a transfer waits cancels it, and runs once Get has returned.
TEST_F(HttpClientTest, AShutdownDuringATransferCancelsItAndWaitsForTheCaller)
{
    bool ran = false;
    QTimer::singleShot(100, &client, [&ran] { NestedLoop::RunOutside([&ran] { ran = true; }); });
    const HttpResult result = client.Get(server.url("/stall"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(ran) << "ran inside the transfer's wait";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST_F(HttpClientTest, ANewTransferEndsTheOneStillRunning)
{
    HttpResult inner;
    QTimer::singleShot(100, &client, [this, &inner] { inner = client.Get(server.url("/page")); });
    const HttpResult outer = client.Get(server.url("/stall"));
    EXPECT_FALSE(outer.Ok);
    EXPECT_TRUE(inner.Ok);
    EXPECT_EQ(inner.Body, page);
}

TEST_F(HttpClientTest, ProxySettings)
{
    EXPECT_FALSE(client.setProxy(true, "127.0.0.1", "not a port"));
    EXPECT_FALSE(client.Get(server.url("/page")).Ok);
    EXPECT_FALSE(client.setProxy(true, "127.0.0.1", "70000"));
    EXPECT_FALSE(client.setProxy(true, "", "8080"));
    EXPECT_TRUE(client.setProxy(false, "", ""));
    EXPECT_TRUE(client.Get(server.url("/page")).Ok);
}

TEST_F(HttpClientTest, TransfersGoThroughTheProxy)
{
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << "tinyproxy would not start";
    ASSERT_TRUE(client.setProxy(true, "127.0.0.1", " " + proxy.portText() + " "));
    const HttpResult result = client.Get(server.url("/page"));
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Body, page);
    EXPECT_EQ(result.Status, "200");
    EXPECT_TRUE(proxy.waitForLog("GET " + server.url("/page"))) << proxy.log().constData();

    // A proxy that is gone is a failed transfer, not a direct one.
    proxy.stop();
    EXPECT_FALSE(client.Get(server.url("/page")).Ok);
}

namespace {

QByteArray Head(const QByteArray& headers)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" + headers;
}

// Answers whose framing lies: each is a failed transfer with nothing delivered; the complete
// ones next to them arrive whole.
TEST(HttpClientFraming, IncompleteOrUndecodableBodiesAreTransferErrors)
{
    const QByteArray page = "<html>[message] all of it [end]</html>";
    const QByteArray gzipped = Gzip(page);
    const QByteArray bomb = Gzip(QByteArray(100 * 1024 * 1024, '\0'));
    const struct
    {
        const char* name;
        RawHttpServer::Answer answer;
        bool ok;
    } cases[] = {
        {"complete", {Head("Content-Length: " + QByteArray::number(page.size())), page}, true},
        {"Content-Length longer than the body",
         {Head("Content-Length: " + QByteArray::number(page.size() + 500)), page},
         false},
        {"complete chunks", {Head("Transfer-Encoding: chunked"), "5\r\nhello\r\n0\r\n\r\n"}, true},
        {"chunks cut short", {Head("Transfer-Encoding: chunked"), "a\r\nhello"}, false},
        {"gzip whole",
         {Head("Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gzipped.size())),
          gzipped},
         true},
        {"gzip cut short",
         {Head("Content-Encoding: gzip\r\nContent-Length: " +
               QByteArray::number(gzipped.size() / 2)),
          gzipped.left(gzipped.size() / 2)},
         false},
        {"gzip chunks cut short",
         {Head("Content-Encoding: gzip\r\nTransfer-Encoding: chunked"),
          QByteArray::number(gzipped.size() / 2, 16) + "\r\n" + gzipped.left(gzipped.size() / 2) +
              "\r\n0\r\n\r\n"},
         false},
        {"deflate as a zlib stream", {Head("Content-Encoding: deflate"), Gzip(page, 15)}, true},
        {"deflate sent raw", {Head("Content-Encoding: deflate"), Gzip(page, -15)}, true},
        {"an encoding not asked for", {Head("Content-Encoding: br"), page}, false},
        {"gzip that is no gzip",
         {Head("Content-Encoding: gzip\r\nContent-Length: 20"), QByteArray(20, 'x')},
         false},
        {"a 100 MiB gzip bomb",
         {Head("Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb.size())),
          bomb},
         false},
    };
    for (const auto& c : cases) {
        RawHttpServer server(c.answer);
        HttpClient client;
        const HttpResult result = client.Get(server.url("/page"));
        EXPECT_EQ(result.Ok, c.ok) << c.name << ": " << result.ErrorText.toStdString();
        if (c.ok)
            EXPECT_EQ(result.Body, c.name == std::string("complete chunks") ? "hello" : page)
                << c.name;
        else
            EXPECT_TRUE(result.Body.isEmpty()) << c.name;
    }
}

// A server that keeps sending, a byte at a time, never lets the progress time-out fire: the
// whole transfer still ends at its deadline.
TEST(HttpClientDeadline, ADrippingServerIsCutOffAtTheDeadline)
{
    // 3000 bytes at one every 50 ms would take 150 s.
    RawHttpServer server({Head("Content-Length: 3000"), QByteArray(3000, 'd'), 50});
    HttpClient client;
    client.setTransferTimeout(1000);
    client.setDeadline(1500);
    const HttpResult result = client.Get(server.url("/page"));
    EXPECT_FALSE(result.Ok);
    EXPECT_LT(server.sent(), 3000) << "the whole body came";
}

} // namespace
