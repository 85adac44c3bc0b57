/*
 * Tests a channel by which a second program instance sends one line over a Unix domain socket and
 * gets one line back. The channel is served by the event loop of the test's thread, while Ask and
 * the raw clients block; WhileServing therefore moves the client to a worker thread. Some tests
 * replace one end with plain sockets or Qt's local sockets, to check the bytes on the wire and the
 * limits on each side. Requests reach a handler that records them, so a test can tell an
 * unanswered line from one that was never passed on.
 */
#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

namespace {

// Runs work on a thread of its own while this thread's event loop serves the channel.
template <typename Result> Result WhileServing(const std::function<Result()>& work)
{
    QEventLoop loop;
    Result result{};
    std::thread worker([&] {
        // Written by the worker and read only after join, so it needs no lock.
        result = work();
        // Queued, so that the quit is still waiting if the work ends before exec has started; a
        // direct call at that moment would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}

// The path has to be shorter than sun_path, about a hundred bytes; the zeroed structure supplies
// the terminating zero.
sockaddr_un Address(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// A raw connection to the socket, as any local program could make one.
int Connect(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // The descriptor is already closed here, so a caller given -1 has nothing to clean up.
        return -1;
    }
    return fd;
}

// All that comes back until the other end closes.
QByteArray ReadToEnd(int fd)
{
    QByteArray all;
    char chunk[4096];
    ssize_t got;
    // recv blocks until data comes; it gives 0 when the other end has closed and -1 on an error,
    // and both end the loop.
    while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
        all.append(chunk, got);
    return all;
}

// The order of the members matters: path is built from dir, and channel is destroyed first, while
// the list its handler writes to and the directory of its socket still exist.
struct Channel
{
    Channel()
        : path(dir.path() + QStringLiteral("/zarvane.socket")),
          channel([this](const QByteArray& request) {
              requests.append(request);
              return "answer to " + request;
          })
    {
    }

    QTemporaryDir dir;
    QString path;
    QList<QByteArray> requests;
    InstanceChannel channel;
};

TEST(InstanceChannel, ALineGetsTheAnswerAndTheConnectionEnds)
{
    Channel c;
    ASSERT_TRUE(c.channel.Listen(c.path));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only the owner may read or write the socket, which keeps other users of the machine from
    // connecting.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const struct
    {
        // What is sent, and what the handler should get after trimming.
        QByteArray request, seen;
    } cases[] = {
        {"show", "show"},
        {"  status \r", "status"},
        {"", ""},
        {QByteArray("\0\xff\x01 press", 9), QByteArray("\0\xff\x01 press", 9)},
        {QByteArray(InstanceChannel::kMaxLine - 1, 'x'),
         QByteArray(InstanceChannel::kMaxLine - 1, 'x')},
    };
    // Blanks and the carriage return are trimmed, zero and high bytes pass unchanged, and an empty
    // line is still a request. The longest case is kMaxLine - 1 bytes, which with its line end
    // makes exactly kMaxLine.
    for (const auto& t : cases) {
        const auto answer = WhileServing<std::optional<QByteArray>>(
            [&] { return InstanceChannel::Ask(c.path, t.request); });
        // Ask returns the answer without its line end; the raw read further down shows that one is
        // sent.
        EXPECT_EQ(answer, "answer to " + t.seen);
        ASSERT_FALSE(c.requests.isEmpty());
        EXPECT_EQ(c.requests.takeLast(), t.seen);
    }
    // Only the first line is answered.
    const QByteArray rest = WhileServing<QByteArray>([&] {
        // Both lines go out in one send, so the second may already be there when the first is
        // answered.
        const int fd = Connect(c.path);
        ::send(fd, "show\nstatus\n", 12, MSG_NOSIGNAL);
        const QByteArray all = ReadToEnd(fd);
        ::close(fd);
        return all;
    });
    // ReadToEnd returns only because the channel closes the connection after its one answer.
    EXPECT_EQ(rest, "answer to show\n");
    EXPECT_EQ(c.requests, QList<QByteArray>{"show"});
}

// A program of an earlier version served and asked with Qt's local sockets: the same path, the
// same lines.
TEST(InstanceChannel, ProgramsOfOtherVersionsStillMeet)
{
    Channel c;
    ASSERT_TRUE(c.channel.Listen(c.path));
    const QByteArray answered = WhileServing<QByteArray>([&] {
        // Created inside the work, because a Qt socket belongs to the thread that uses it.
        QLocalSocket socket;
        socket.connectToServer(c.path);
        if (!socket.waitForConnected(5000))
            return QByteArray("not connected");
        socket.write("status\n");
        // An answer may come in pieces; the loop goes on until a full line is there or five
        // seconds pass without data.
        while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
        }
        return socket.readLine();
    });
    EXPECT_EQ(answered, "answer to status\n");

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zarvane.socket");
    QLocalServer earlier;
    earlier.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(earlier.listen(path));
    QObject::connect(&earlier, &QLocalServer::newConnection, [&] {
        QLocalSocket* client = earlier.nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead, [client] {
            // readyRead can come with half a line, so nothing is read before the line end has
            // arrived.
            if (client->canReadLine() && client->readLine() == "show\n") {
                client->write("shown\n");
                client->disconnectFromServer();
            }
        });
    });
    EXPECT_EQ(
        WhileServing<std::optional<QByteArray>>([&] { return InstanceChannel::Ask(path, "show"); }),
        "shown");
}

// A program that ended without closing its channel (a crash) leaves its socket file behind.
TEST(InstanceChannel, ASocketLeftByAnEndedProgramIsTakenOver)
{
    // Used here for its directory and path; its own channel never listens.
    Channel c;
    const int dead = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(c.path);
    ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket does not remove its file, so this leaves the same state as a crash: a
    // file with nobody behind it.
    ASSERT_EQ(::listen(dead, 1), 0);
    ::close(dead);
    ASSERT_TRUE(QFile::exists(c.path));
    // Called without WhileServing, since nobody serves: the connection is refused at once and the
    // result is empty.
    EXPECT_EQ(InstanceChannel::Ask(c.path, "show"), std::nullopt);

    {
        InstanceChannel channel([](const QByteArray&) { return QByteArray("shown"); });
        // Listen has to replace the dead file; a plain bind to an existing path fails.
        ASSERT_TRUE(channel.Listen(c.path));
        EXPECT_EQ(WhileServing<std::optional<QByteArray>>(
                      [&] { return InstanceChannel::Ask(c.path, "show"); }),
                  "shown");
    }
    EXPECT_FALSE(QFile::exists(c.path)) << "the channel's socket outlived it";
    EXPECT_EQ(InstanceChannel::Ask(c.path, "show"), std::nullopt);
    EXPECT_EQ(InstanceChannel::Ask(QString(), "show"), std::nullopt);
    // With 200 letters the name no longer fits into a socket address; Ask has to give up rather
    // than try a shortened path.
    EXPECT_EQ(InstanceChannel::Ask(c.dir.path() + '/' + QString(200, 'n'), "show"), std::nullopt);
}

// Whatever a local program sends is a request or nothing: a line too long, half a line, a
// caller that says nothing, none of them is answered or holds the channel up.
TEST(InstanceChannel, WhatIsNoRequestIsNotAnswered)
{
    Channel c;
    ASSERT_TRUE(c.channel.Listen(c.path));
    // Stays open without a word until the end of the test, so the later callers are served beside
    // it.
    const int silent = Connect(c.path);
    ASSERT_GE(silent, 0);
    const struct
    {
        const char* what;
        QByteArray sent;
    } cases[] = {
        {"a line longer than a request", QByteArray(InstanceChannel::kMaxLine, 's') + '\n'},
        {"a megabyte without a line end", QByteArray(1 << 20, 'm')},
        {"half a line, then the end", "sho"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // The sending side is shut down after the data, which tells the channel that no line end
        // will follow, while the reading side stays open for an answer. MSG_NOSIGNAL matters for
        // the megabyte: the channel may close early, and SIGPIPE would end the test program.
        const QByteArray back = WhileServing<QByteArray>([&] {
            const int fd = Connect(c.path);
            ::send(fd, t.sent.constData(), size_t(t.sent.size()), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            const QByteArray all = ReadToEnd(fd);
            ::close(fd);
            return all;
        });
        EXPECT_EQ(back, "");
        // The refused input must not reach the handler either, not even cut to length.
        EXPECT_TRUE(c.requests.isEmpty());
    }
    EXPECT_EQ(WhileServing<std::optional<QByteArray>>(
                  [&] { return InstanceChannel::Ask(c.path, "status"); }),
              "answer to status");
    ::close(silent);
}

// The asking side reads to a bound too: what is not one line of an answer is none.
TEST(InstanceChannel, AskTakesOnlyALineOfBoundedLength)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zarvane.socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread does, so an early Ask waits in the queue instead of being
    // refused.
    ASSERT_EQ(::listen(listening, 4), 0);
    // Too long, without a line end, and the longest that is accepted: kMaxAnswer - 1 bytes and the
    // line end make exactly kMaxAnswer.
    const QByteArray replies[] = {
        QByteArray(InstanceChannel::kMaxAnswer + 1, 'a') + '\n',
        "no line end",
        QByteArray(InstanceChannel::kMaxAnswer - 1, 'b') + '\n',
    };
    std::thread server([&] {
        for (const QByteArray& reply : replies) {
            // One connection for each reply, in order, so the three calls of Ask below meet the
            // three replies in turn.
            const int fd = ::accept(listening, nullptr, nullptr);
            char request[16];
            ::recv(fd, request, sizeof request, 0);
            ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            ::close(fd);
        }
    });
    // No event loop is needed here, because the other end is a plain thread with blocking calls.
    EXPECT_EQ(InstanceChannel::Ask(path, "status"), std::nullopt);
    EXPECT_EQ(InstanceChannel::Ask(path, "status"), std::nullopt);
    EXPECT_EQ(InstanceChannel::Ask(path, "status"),
              QByteArray(InstanceChannel::kMaxAnswer - 1, 'b'));
    // Joined before the listening socket is closed, as the thread still uses it in accept.
    server.join();
    ::close(listening);
}

} // namespace
