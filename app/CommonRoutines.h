#pragma once

#include <QByteArray>

#include <functional>

// True when the computer has a network connection. flags and connectionName are filled with
// what the platform knows (no caller uses them).
bool IsConnected(qint32& flags, QByteArray& connectionName);

// Tests replace the connection test; nullptr restores the real one.
void SetConnectionTestForTesting(std::function<bool()> test);
