#pragma once

// One HTTP/1.1 GET from a loopback address of the caller's choice (127.x.y.z), so that many
// clients of a test are many addresses to a proxy's per-address limits.

#include <QByteArray>
#include <QList>
#include <QPair>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct LoopbackReply
{
    int Status = 0; // 0: no answer
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& [key, value] : Headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

inline int LoopbackConnect(const char* from, int port)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(quint16(port));
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0 ||
        ::connect(sock, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        if (sock >= 0)
            ::close(sock);
        return -1;
    }
    return sock;
}

// extraHeaders: whole lines, each ended by "\r\n". Gives up after 30 s of silence.
inline LoopbackReply LoopbackGet(const char* from, int port, const QByteArray& target,
                                 const QByteArray& extraHeaders = {})
{
    LoopbackReply reply;
    const int sock = LoopbackConnect(from, port);
    if (sock < 0)
        return reply;
    const QByteArray request = "GET " + target +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                               extraHeaders + "\r\n";
    ::send(sock, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray raw;
    for (;;) {
        pollfd descriptor{sock, POLLIN, 0};
        if (::poll(&descriptor, 1, 30000) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::recv(sock, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        raw.append(buffer, qsizetype(got));
    }
    ::close(sock);
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || end < 0)
        return reply;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    reply.Status = lines.first().mid(9, 3).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            reply.Headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    reply.Body = raw.mid(end + 4);
    return reply;
}
