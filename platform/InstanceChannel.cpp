#include "platform/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Address(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

const sockaddr* Generic(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

} // namespace

// One later start's connection: its line (up to kMaxLine), the answer, then the end.
class InstanceChannel::Caller : public QObject
{
  public:
    Caller(int fd, InstanceChannel& channel)
        : QObject(&channel), channel_(channel), fd_(fd), readable_(fd, QSocketNotifier::Read),
          writable_(fd, QSocketNotifier::Write)
    {
        writable_.setEnabled(false);
        connect(&readable_, &QSocketNotifier::activated, this, &Caller::Read);
        connect(&writable_, &QSocketNotifier::activated, this, &Caller::Write);
        // A caller that never finishes its line does not keep its connection.
        QTimer::singleShot(kTimeoutMs, this, &Caller::End);
    }
    ~Caller() override { ::close(fd_); }

  private:
    void Read()
    {
        char chunk[kMaxLine];
        const ssize_t got = ::recv(fd_, chunk, size_t(kMaxLine - line_.size()), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0)
            return End();
        line_.append(chunk, got);
        const qsizetype end = line_.indexOf('\n');
        if (end < 0) {
            if (line_.size() >= kMaxLine)
                End();
            return;
        }
        readable_.setEnabled(false);
        answer_ = channel_.handler_(line_.left(end).trimmed()) + '\n';
        Write();
    }

    void Write()
    {
        while (!answer_.isEmpty()) {
            const ssize_t sent = ::send(fd_, answer_.constData(), size_t(answer_.size()),
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && errno == EAGAIN) {
                writable_.setEnabled(true);
                return;
            }
            if (sent < 0)
                return End();
            answer_.remove(0, sent);
        }
        End();
    }

    void End()
    {
        readable_.setEnabled(false);
        writable_.setEnabled(false);
        deleteLater();
    }

    InstanceChannel& channel_;
    const int fd_;
    QSocketNotifier readable_, writable_;
    QByteArray line_, answer_;
};

InstanceChannel::InstanceChannel(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
}

InstanceChannel::~InstanceChannel()
{
    if (fd_ < 0)
        return;
    incoming_.reset();
    ::close(fd_);
    ::unlink(QFile::encodeName(path_).constData());
}

bool InstanceChannel::Listen(const QString& path)
{
    sockaddr_un address;
    if (fd_ >= 0 || !Address(path, address))
        return false;
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Private before it listens: no one connects in between.
    if (::bind(fd, Generic(address), sizeof address) != 0 || ::chmod(address.sun_path, 0600) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    incoming_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(incoming_.get(), &QSocketNotifier::activated, this, &InstanceChannel::Accept);
    return true;
}

void InstanceChannel::Accept()
{
    int client;
    while ((client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
        new Caller(client, *this);
}

std::optional<QByteArray> InstanceChannel::Ask(const QString& path, const QByteArray& request)
{
    sockaddr_un address;
    if (!Address(path, address))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    // The connection and the request wait at most this long for a full queue.
    const timeval limit = {kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, Generic(address), sizeof address) != 0)
        return std::nullopt;
    const QByteArray line = request + '\n';
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t sent =
            ::send(fd, line.constData() + done, size_t(line.size() - done), MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR)
            return std::nullopt;
        done += std::max<ssize_t>(sent, 0);
    }
    const QDeadlineTimer deadline(kTimeoutMs);
    QByteArray answer;
    while (!answer.contains('\n')) {
        pollfd wait = {fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || answer.size() + got > kMaxAnswer)
            return std::nullopt;
        answer.append(chunk, got);
    }
    return answer.left(answer.indexOf('\n'));
}
