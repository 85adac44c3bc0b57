#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// The running program's end of the single-instance socket: a later start sends one line (a
// request such as "show" or "status") and gets one line back, then the connection ends. A plain
// stream socket at a path, so that programs of other versions on either end still meet; what
// comes in on it is a request or nothing, read to a bound.
class InstanceChannel : public QObject
{
  public:
    using Handler = std::function<QByteArray(const QByteArray& request)>;

    explicit InstanceChannel(Handler handler, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Only the holder of the lock listens, so a socket file found at path is a dead one's.
    bool Listen(const QString& path);

    // From another process: the answer to request, or nothing when no program answers.
    static std::optional<QByteArray> Ask(const QString& path, const QByteArray& request);

    static constexpr int kMaxLine = 256;
    static constexpr int kMaxAnswer = 64 * 1024;
    static constexpr int kTimeoutMs = 5000;

  private:
    class Caller;

    void Accept();

    Handler handler_;
    QString path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> incoming_;
};
