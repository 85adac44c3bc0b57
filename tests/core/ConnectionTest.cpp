#include "core/CommonRoutines.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");

// NetworkManager as the connection test meets it: its State property, on a private bus that
// stands in for the system bus. It answers on a thread of its own, since the test's call blocks
// the thread that asks.
class FakeNetworkManager : public QDBusVirtualObject
{
  public:
    explicit FakeNetworkManager(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-network-manager")))
    {
        thread_.start();
        moveToThread(&thread_);
        bus_.registerVirtualObject(kPath, this);
    }
    ~FakeNetworkManager() override
    {
        bus_.unregisterObject(kPath);
        Stop();
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    bool Run() { return bus_.registerService(kService); }
    void Stop() { bus_.unregisterService(kService); }
    void SetState(const QVariant& state)
    {
        const QMutexLocker lock(&mutex_);
        state_ = state;
    }
    int Asked() const { return asked_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get") ||
            message.arguments() != QVariantList{kService, QStringLiteral("State")})
            return false;
        ++asked_;
        const QMutexLocker lock(&mutex_);
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(state_))));
    }

  private:
    QDBusConnection bus_;
    QThread thread_;
    QMutex mutex_;
    QVariant state_;
    std::atomic<int> asked_ = 0;
};

// The rule the interfaces answer by, as Qt's own interface list sees it.
bool SomeInterfaceIsUpWithAnAddress()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsLoopBack) &&
            flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) && !iface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

TEST(ConnectionTest, GuardReplacesAndRestoresTheTestBeforeIt)
{
    qint32 flags = 7;
    QByteArray name = "stale";
    for (bool answer : {true, false}) {
        const ScopedConnectionTestForTesting guard([answer] { return answer; });
        EXPECT_EQ(IsConnected(flags, name), answer);
        EXPECT_EQ(IsOnline(), answer);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(name, "");
        {
            const ScopedConnectionTestForTesting inner([answer] { return !answer; });
            EXPECT_EQ(IsOnline(), !answer);
        }
        EXPECT_EQ(IsOnline(), answer);
    }
}

// The network service is asked only once the program allows it (after its first frame), and
// then it decides where it knows; where it does not, or is not there, the interfaces answer.
TEST(ConnectionTest, TheNetworkServiceDecidesOnceItIsUsed)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(bus.isEmpty()) << "the test needs a private bus: run it under dbus-run-session";
    // Read when the system bus is first asked for.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
    FakeNetworkManager service(QString::fromLatin1(bus));
    ASSERT_TRUE(service.Run());
    const bool interfaces = SomeInterfaceIsUpWithAnAddress();

    qint32 flags = 0;
    QByteArray name;
    service.SetState(20u);
    EXPECT_EQ(IsConnected(flags, name), interfaces);
    EXPECT_EQ(service.Asked(), 0) << "the service was asked before it was allowed";

    UseNetworkService();
    const struct
    {
        QVariant state;
        bool interfacesAnswer;
        bool connected;
    } cases[] = {
        {70u, false, true},  // connected, global
        {60u, false, false}, // connected, site only
        {50u, false, false}, // connected, local only
        {30u, false, false}, // disconnecting
        {20u, false, false}, // disconnected
        {0u, true, false},   // unknown
        {10u, true, false},  // asleep
        {40u, true, false},  // connecting
        {QStringLiteral("70"), true, false},
        {QVariant::fromValue(qint32(70)), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.toString().toStdString() + " " + c.state.typeName());
        service.SetState(c.state);
        const int asked = service.Asked();
        const bool answer = IsConnected(flags, name);
        EXPECT_EQ(service.Asked(), asked + 1);
        EXPECT_EQ(answer, c.interfacesAnswer ? interfaces : c.connected);
        if (!c.interfacesAnswer) {
            EXPECT_EQ(flags, qint32(c.state.toUInt()));
        }
    }

    service.Stop();
    service.SetState(70u);
    EXPECT_EQ(IsOnline(), interfaces) << "a service that is gone still decided";
}

// Where no service answers: some interface other than loopback is up and running with an
// address. Each case is a network namespace of its own that has only what the case sets up.
TEST(ConnectionTest, TheInterfacesAnswerWithoutAService)
{
    const QString pair = QStringLiteral("ip link add v0 type veth peer name v1 && ");
    const QString running =
        QStringLiteral("for i in $(seq 200); do ip -o link show v0 | grep -q 'state UP' && break;"
                       " sleep 0.05; done");
    const struct
    {
        const char* what;
        QString setUp;
        const char* answer;
    } cases[] = {
        {"loopback alone, up", QStringLiteral("ip link set lo up"), "0\n"},
        {"an interface up and running with an address",
         pair + "ip addr add 127.3.0.1/32 dev v0 && ip link set v1 up && ip link set v0 up && " +
             running,
         "1\n"},
        {"an interface up with an address, not running (no carrier)",
         pair + "ip addr add 127.3.0.1/32 dev v0 && ip link set v0 up", "0\n"},
        {"an interface up and running without an address",
         pair +
             "for v in v0 v1; do echo 1 > /proc/sys/net/ipv6/conf/$v/disable_ipv6; done && "
             "ip link set v1 up && ip link set v0 up && " +
             running,
         "0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--net"), QStringLiteral("--map-root-user"),
                     QStringLiteral("sh"), QStringLiteral("-ec"),
                     c.setUp + QStringLiteral("; exec \"$0\""),
                     QStringLiteral(ZARVANE_CONNECTION_PROBE)});
        ASSERT_TRUE(probe.waitForFinished(30000)) << "unshare did not run or end";
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
        EXPECT_EQ(probe.readAllStandardOutput(), QByteArray(c.answer));
    }
    // And here, as Qt's own list of interfaces sees them.
    EXPECT_EQ(IsOnline(), SomeInterfaceIsUpWithAnAddress());
}

} // namespace
