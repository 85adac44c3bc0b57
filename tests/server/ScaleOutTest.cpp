// Several zarvane-server instances behind the shipped nginx configuration, sharing one real
// PostgreSQL: every request logged once, the message handed to each installation once, a
// database that goes away and comes back, hostile connections held by nginx, and update files
// that caches can hold.

#include "LoopbackGet.h"
#include "ServerProcess.h"
#include "common/NginxProxy.h"
#include "common/PostgresServer.h"
#include "server/RequestLog.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A definitions folder with one source record and, when given, a message and server.conf. The
// record names a fixed address: "${SERVER}" would be each instance's own.
class Definitions
{
  public:
    explicit Definitions(const QByteArray& message = {}, const QByteArray& conf = {})
    {
        Write("01.source",
              "7@@05@@Own@@@@http://127.0.0.1/x@@<ul>||~~</ul>@@@@<ul>||~~</ul>@@@@\n");
        if (!message.isEmpty())
            Write("message.txt", message);
        if (!conf.isEmpty())
            Write("server.conf", conf);
    }
    QString path() const { return dir_.path(); }
    void Write(const char* name, const QByteArray& text)
    {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

  private:
    QTemporaryDir dir_;
};

class Instances
{
  public:
    Instances(int count, const QString& definitions, const QString& db = {})
    {
        for (int i = 0; i < count; ++i) {
            QStringList arguments{"--definitions", definitions, "--port", "0",
                                  "--trust-proxy", "127.0.0.1"};
            if (!db.isEmpty())
                arguments << "--db" << db;
            servers_.push_back(std::make_unique<ServerProcess>(ZARVANE_SERVER_EXE, arguments));
            ports_.append(servers_.back()->port());
        }
    }
    QList<int> ports() const { return ports_; }
    bool started() const { return !ports_.contains(0); }
    // Stops them all (each writes what waits) and gives what they wrote to stderr.
    QList<QByteArray> Stop()
    {
        QList<QByteArray> errors;
        for (const auto& server : servers_) {
            server->process().terminate();
            server->process().waitForFinished(30000);
            errors.append(server->process().readAllStandardError());
        }
        return errors;
    }

  private:
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    QList<int> ports_;
};

QByteArray Installation(int number)
{
    return QByteArray::number(1000000000 + number);
}

QByteArray UpdateTarget(int installation)
{
    const QByteArray k = Installation(installation);
    return "/update.asp?version=100&v=7&a=ACME&k=" + k + "&s=" + k;
}

// A client address of its own for each installation: 127.1.x.y.
QByteArray AddressOf(int installation)
{
    return "127.1." + QByteArray::number(installation / 250) + '.' +
           QByteArray::number(installation % 250 + 1);
}

LoopbackReply Ask(int port, int installation, const QByteArray& headers = {})
{
    return LoopbackGet(AddressOf(installation).constData(), port, UpdateTarget(installation),
                       headers);
}

QHash<QByteArray, int> RequestsPerInstallation(const QString& db)
{
    QHash<QByteArray, int> counts;
    RequestLog log(db);
    for (const UpdateRequest& request : log.Requests())
        ++counts[request.K];
    return counts;
}

// What installations send is kept byte for byte, and a long message is noted like a short one.
TEST(ScaleOut, PostgresKeepsHostileFieldsAndLongMessages)
{
    PostgresServer postgres;
    ASSERT_EQ(postgres.error(), "");
    RequestLog log(postgres.url());
    static constexpr char kOdd[] = "x'); DROP TABLE requests; --\0\xff?$1";
    const QByteArray odd(kOdd, sizeof kOdd - 1);
    log.Record({odd, odd, odd, odd, odd, "t"});
    const QList<UpdateRequest> requests = log.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Version, odd);
    EXPECT_EQ(requests[0].K, odd);
    const QByteArray longMessage(100000, 'x');
    EXPECT_TRUE(log.FirstDelivery(requests[0], longMessage));
    EXPECT_FALSE(log.FirstDelivery(requests[0], longMessage));
    EXPECT_EQ(log.Summarize().Installations, 1);
}

TEST(ScaleOut, ThroughNginxEachRequestIsLoggedOnceAndEachInstallationGetsTheMessageOnce)
{
    PostgresServer postgres;
    ASSERT_EQ(postgres.error(), "");
    const Definitions definitions("Maintenance tonight\n");
    constexpr int kInstallations = 40;
    constexpr int kAsks = 3; // at once, each installation, so they meet on different instances
    std::atomic<int> messages[kInstallations] = {};
    std::atomic<int> answered{0};
    {
        Instances instances(3, definitions.path(), postgres.url());
        ASSERT_TRUE(instances.started());
        NginxProxy nginx(instances.ports());
        ASSERT_EQ(nginx.error(), "");
        std::atomic<bool> go{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < kInstallations * kAsks; ++i)
            clients.emplace_back([&, installation = i % kInstallations] {
                while (!go)
                    std::this_thread::yield();
                const LoopbackReply reply = Ask(nginx.port(), installation);
                if (reply.Status == 200 && reply.Body.contains("[url1]"))
                    ++answered;
                if (reply.Body.contains("[message]\r\nMaintenance tonight\r\n[end]"))
                    ++messages[installation];
            });
        go = true;
        for (std::thread& client : clients)
            client.join();
        instances.Stop();
    }
    EXPECT_EQ(answered, kInstallations * kAsks);
    for (int i = 0; i < kInstallations; ++i)
        EXPECT_EQ(messages[i], 1) << "installation " << i;
    const QHash<QByteArray, int> logged = RequestsPerInstallation(postgres.url());
    EXPECT_EQ(logged.size(), kInstallations);
    for (int i = 0; i < kInstallations; ++i)
        EXPECT_EQ(logged.value(Installation(i)), kAsks) << "installation " << i;

    QProcess report;
    report.start(ZARVANE_SERVER_EXE, {"--report", "--db", postgres.url()});
    ASSERT_TRUE(report.waitForFinished(30000));
    const QByteArray out = report.readAllStandardOutput();
    EXPECT_TRUE(out.contains("requests: 120\ninstallations: 40\n")) << out.constData();
    EXPECT_TRUE(out.contains("  ACME: 40\n")) << out.constData();
}

TEST(ScaleOut, ADatabaseThatGoesAwayLosesNoCountAndHoldsTheMessageBack)
{
    PostgresServer postgres;
    ASSERT_EQ(postgres.error(), "");
    const Definitions definitions("Maintenance tonight\n");
    int asked = 0;
    QList<QByteArray> errors;
    {
        Instances instances(2, definitions.path(), postgres.url());
        ASSERT_TRUE(instances.started());
        NginxProxy nginx(instances.ports());
        ASSERT_EQ(nginx.error(), "");
        auto ask = [&](int installation) {
            ++asked;
            return Ask(nginx.port(), installation);
        };
        for (int i = 0; i < 10; ++i) {
            const LoopbackReply reply = ask(i);
            ASSERT_EQ(reply.Status, 200) << i;
            EXPECT_TRUE(reply.Body.contains("[message]")) << i;
        }

        ASSERT_TRUE(postgres.stop()) << postgres.error().toStdString();
        // The update file still comes; the message waits, as nobody can say who had it.
        for (int i = 10; i < 40; ++i) {
            const LoopbackReply reply = ask(i);
            ASSERT_EQ(reply.Status, 200) << i;
            EXPECT_TRUE(reply.Body.contains("[url1]")) << i;
            EXPECT_FALSE(reply.Body.contains("[message]")) << i;
        }

        ASSERT_TRUE(postgres.start()) << postgres.error().toStdString();
        // Once an instance has written what waited, it hands the message out again.
        bool delivered = false;
        for (QDeadlineTimer deadline(60000); !delivered && !deadline.hasExpired();) {
            delivered = ask(10).Body.contains("[message]");
            if (!delivered)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(delivered);
        errors = instances.Stop();
    }
    const QHash<QByteArray, int> logged = RequestsPerInstallation(postgres.url());
    int total = 0;
    for (const int count : logged)
        total += count;
    EXPECT_EQ(total, asked);
    for (const QByteArray& error : errors) {
        // However many requests failed, the failure is told once (once a minute).
        EXPECT_LE(error.count("requests wait in memory"), 1) << error.constData();
    }
}

TEST(ScaleOut, IdleAndSlowConnectionsToNginxLeaveAGoodClientAnswered)
{
    rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const Definitions definitions;
    Instances instances(2, definitions.path());
    ASSERT_TRUE(instances.started());
    NginxProxy nginx(instances.ports());
    ASSERT_EQ(nginx.error(), "");

    // 1000 idle connections from 25 addresses, then 200 that drip a header byte by byte.
    std::vector<int> idle;
    std::vector<int> slow;
    for (int i = 0; i < 1200; ++i) {
        const QByteArray from =
            "127.2." + QByteArray::number(i < 1000 ? i % 25 : 100 + i % 50) + ".1";
        const int sock = LoopbackConnect(from.constData(), nginx.port());
        ASSERT_GE(sock, 0) << i;
        (i < 1000 ? idle : slow).push_back(sock);
    }
    std::atomic<bool> stop{false};
    for (const int sock : slow)
        ::send(sock, "GET /update.asp HTTP/1.1\r\nX-Slow: ", 33, MSG_NOSIGNAL);
    std::thread dripper([&] {
        while (!stop) {
            for (const int sock : slow)
                ::send(sock, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    const auto asked = std::chrono::steady_clock::now();
    const LoopbackReply reply = LoopbackGet("127.0.0.1", nginx.port(), UpdateTarget(1));
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - asked);
    // The condition behind "within 100 ms": the answer came while nginx still held every
    // attacker, so it waited for none of them to be let go (nginx drops them after the header
    // time-out, 5 s).
    int stillHeld = 0;
    for (const std::vector<int>* group : {&idle, &slow}) {
        for (const int sock : *group) {
            char byte = 0; // nothing to read and not closed: nginx still holds it
            stillHeld += ::recv(sock, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
        }
    }
    stop = true;
    dripper.join();
    for (const int sock : idle)
        ::close(sock);
    for (const int sock : slow)
        ::close(sock);

    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(reply.Body.contains("[url1]"));
    EXPECT_EQ(stillHeld, 1200);
    std::printf("good client beside 1000 idle and 200 slowloris connections: %.1f ms\n",
                double(waited.count()) / 1000);
}

TEST(ScaleOut, UpdateFilesCarryAStrongETagAndAMessageNeverGoesToASharedCache)
{
    Definitions definitions({}, "maxage = 300\n");
    // Two instances on one SQLite file: the default log, shared.
    QTemporaryDir db;
    Instances instances(2, definitions.path(), db.filePath("requests.sqlite"));
    ASSERT_TRUE(instances.started());
    NginxProxy nginx(instances.ports());
    ASSERT_EQ(nginx.error(), "");

    const LoopbackReply first = Ask(nginx.port(), 1);
    ASSERT_EQ(first.Status, 200);
    const QByteArray tag = first.Header("ETag");
    EXPECT_TRUE(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 10) << tag.constData();
    EXPECT_EQ(first.Header("Cache-Control"), "public, max-age=300");
    EXPECT_EQ(first.Header("Vary"), "Accept-Encoding");

    // The next request goes to the other instance: the tag is the file's, not the instance's.
    const LoopbackReply same = Ask(nginx.port(), 1, "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(same.Status, 304);
    EXPECT_EQ(same.Header("ETag"), tag);
    EXPECT_EQ(same.Body, "");
    const LoopbackReply weak = Ask(nginx.port(), 1, "If-None-Match: \"x\", W/" + tag + "\r\n");
    EXPECT_EQ(weak.Status, 304);
    // Compressed, it is another representation with a tag of its own.
    const LoopbackReply gzip =
        Ask(nginx.port(), 1, "Accept-Encoding: gzip\r\nIf-None-Match: " + tag + "\r\n");
    EXPECT_EQ(gzip.Status, 200);
    EXPECT_EQ(gzip.Header("Content-Encoding"), "gzip");
    EXPECT_NE(gzip.Header("ETag"), tag);
    EXPECT_EQ(Ask(nginx.port(), 1,
                  "Accept-Encoding: gzip\r\nIf-None-Match: " + gzip.Header("ETag") + "\r\n")
                  .Status,
              304);

    // With the message the file is this installation's alone, until it has had it.
    definitions.Write("message.txt", "Maintenance tonight\n");
    const LoopbackReply personal = Ask(nginx.port(), 1, "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(personal.Status, 200);
    EXPECT_TRUE(personal.Body.contains("[message]"));
    EXPECT_EQ(personal.Header("Cache-Control"), "private, no-cache");
    EXPECT_NE(personal.Header("ETag"), tag);
    const LoopbackReply after =
        Ask(nginx.port(), 1, "If-None-Match: " + personal.Header("ETag") + "\r\n");
    EXPECT_EQ(after.Status, 200);
    EXPECT_FALSE(after.Body.contains("[message]"));
    EXPECT_EQ(after.Header("Cache-Control"), "public, max-age=300");
}

} // namespace
