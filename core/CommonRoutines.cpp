#include "core/CommonRoutines.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace {

std::function<bool()>& Replacement()
{
    static std::function<bool()> replacement;
    return replacement;
}

bool SomeInterfaceConnected(QByteArray& name)
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) ||
            !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) || iface.addressEntries().isEmpty())
            continue;
        name = iface.name().toLocal8Bit();
        return true;
    }
    return false;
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
    const auto* info = QNetworkInformation::instance();
    if (info && info->supports(QNetworkInformation::Feature::Reachability) &&
        info->reachability() != QNetworkInformation::Reachability::Unknown) {
        flags = qint32(info->reachability());
        return info->reachability() == QNetworkInformation::Reachability::Online;
    }
    return SomeInterfaceConnected(connectionName);
}

void LoadConnectionMonitor()
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
}
