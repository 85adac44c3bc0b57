#include "platform/SingleInstance.h"

#include <QDir>

QString SingleInstance::LockPath()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/zarvane.lock");
}

SingleInstance::SingleInstance() : lock_(LockPath())
{
    // Only a dead owner makes the lock stale, never its age.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::TryLock()
{
    return lock_.tryLock(0);
}

bool SingleInstance::IsRunning()
{
    SingleInstance probe;
    if (!probe.TryLock())
        return true;
    probe.lock_.unlock();
    return false;
}
