#pragma once

#include <QByteArray>

#include <functional>

// True when the computer has a network connection. flags and connectionName are filled with
// what the platform knows (no caller uses them). Until LoadConnectionMonitor ran, the answer
// comes from the network interfaces alone.
bool IsConnected(qint32& flags, QByteArray& connectionName);

// Loads the system's network monitor (a plugin and the libraries under it) for the connection
// test's later answers: not needed to show anything, so it waits until the program is on screen.
void LoadConnectionMonitor();

// The question every caller asks: is there a connection at all.
bool IsOnline();

// For tests: the connection test answers with the replacement while the guard lives.
class ScopedConnectionTestForTesting
{
  public:
    explicit ScopedConnectionTestForTesting(std::function<bool()> replacement);
    ~ScopedConnectionTestForTesting();
    ScopedConnectionTestForTesting(const ScopedConnectionTestForTesting&) = delete;
    ScopedConnectionTestForTesting& operator=(const ScopedConnectionTestForTesting&) = delete;

  private:
    std::function<bool()> previous_;
};
