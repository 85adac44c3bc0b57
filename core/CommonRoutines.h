#pragma once

#include <QByteArray>

#include <functional>

// True when the computer has a network connection: the system's network service (NetworkManager,
// over the system bus) says whether it reaches the internet where it runs and knows; otherwise
// some interface other than loopback is up and running with an address. flags and
// connectionName are filled with what is known (the service's state, the interface's name; no
// caller uses them). Until UseNetworkService ran, the interfaces alone answer.
bool IsConnected(qint32& flags, QByteArray& connectionName);

// From now on the connection test asks the network service too: asking means the system bus,
// which showing the program does not need, so it waits until the program is on screen.
void UseNetworkService();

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
