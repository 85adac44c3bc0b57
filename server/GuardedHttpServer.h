#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

// The HTTP server with limits that keep one client from starving the others: at most
// kConnectionsPerClient open connections per client address (more are closed at once), one
// request per connection, a connection silent for kIdleSeconds is closed, and a request that is
// not read whole within kRequestSeconds (however slowly its bytes come) loses its connection.
// Workers are many more than one client may hold.
// Behind a proxy that one trusts, the proxy's own connections are not capped (it carries many
// clients); each request through it counts against the client that its X-Forwarded-For names,
// at most kConnectionsPerClient at once (503 beyond). X-Forwarded-For from anyone else is not
// read.
class GuardedHttpServer : public httplib::Server
{
  public:
    static constexpr int kConnectionsPerClient = 8;
    static constexpr int kRequestSeconds = 5;
    static constexpr int kIdleSeconds = 2;
    static constexpr int kWorkers = 64;

    GuardedHttpServer();

    // After binding: the library's listen queue of 5 drops connections under a burst, and a
    // dropped one waits a second or more for the kernel to try again.
    void WidenListenQueue();

    // The proxy's address as the connections from it show it ("127.0.0.1", "::1").
    void TrustProxy(const std::string& address) { proxy_ = address; }
    // Runs before each request is routed, after the limits; may answer it (Handled).
    void OnRequest(HandlerWithResponse handler) { onRequest_ = std::move(handler); }

  private:
    bool process_and_close_socket(socket_t sock) override;
    bool Admit(const std::string& client);
    void Leave(const std::string& client);

    HandlerResponse Route(const httplib::Request& request, httplib::Response& response);

    std::string proxy_;
    HandlerWithResponse onRequest_;
    std::mutex mutex_;
    std::map<std::string, int> open_;
};
