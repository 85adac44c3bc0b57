#include "core/CommonRoutines.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <optional>

namespace {

std::function<bool()>& Replacement()
{
    static std::function<bool()> replacement;
    return replacement;
}

bool& ServiceInUse()
{
    static bool inUse = false;
    return inUse;
}

// Short: the test runs on the program's own thread.
constexpr int kServiceTimeoutMs = 2000;

// NetworkManager's overall state (NMState): only "connected, global" reaches the internet;
// "disconnected", "disconnecting", "local" and "site" do not. Unknown, asleep and connecting say
// nothing yet, and neither does a service that is not there or answers with something else.
std::optional<bool> ServiceAnswer(qint32& flags)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"),
        QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
    // Asking never starts a service that is not running.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariant state = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (state.typeId() != QMetaType::UInt)
        return std::nullopt;
    switch (state.toUInt()) {
    case 70:
        flags = 70;
        return true;
    case 20:
    case 30:
    case 50:
    case 60:
        flags = qint32(state.toUInt());
        return false;
    default:
        return std::nullopt;
    }
}

bool SomeInterfaceConnected(QByteArray& name)
{
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = all; entry && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr ||
            (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6) ||
            (flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING))
            continue;
        name = entry->ifa_name;
        found = true;
    }
    ::freeifaddrs(all);
    return found;
}

} // namespace

ScopedConnectionTestForTesting::ScopedConnectionTestForTesting(std::function<bool()> replacement)
    : previous_(std::exchange(Replacement(), std::move(replacement)))
{
}

ScopedConnectionTestForTesting::~ScopedConnectionTestForTesting()
{
    Replacement() = std::move(previous_);
}

bool IsOnline()
{
    qint32 flags = 0;
    QByteArray connectionName;
    return IsConnected(flags, connectionName);
}

bool IsConnected(qint32& flags, QByteArray& connectionName)
{
    flags = 0;
    connectionName.clear();
    if (Replacement())
        return Replacement()();
    if (ServiceInUse())
        if (const std::optional<bool> answer = ServiceAnswer(flags))
            return *answer;
    return SomeInterfaceConnected(connectionName);
}

void UseNetworkService()
{
    ServiceInUse() = true;
}
