#pragma once

#include <QLockFile>
#include <QString>

// The per-user lock that keeps a second copy of the program from starting.
class SingleInstance
{
public:
    SingleInstance();
    // True when this process now holds the lock; false when another process holds it.
    bool TryLock();

    // $XDG_RUNTIME_DIR/zarvane.lock (fallback: the temporary folder).
    static QString LockPath();
    // For tools: whether a running program holds the lock.
    static bool IsRunning();

private:
    QLockFile lock_;
};
