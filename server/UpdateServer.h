#pragma once

#include "server/DemoWire.h"
#include "server/RequestLog.h"
#include "server/UpdateDefinitions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

class GuardedHttpServer;

struct UpdateServerOptions
{
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 0;                                  // 0: any free port
    QString Definitions;                           // folder of source definitions
    QString Database = QStringLiteral(":memory:"); // SQLite file or PostgreSQL connection string
    QString TrustProxy; // the proxy whose X-Forwarded-For is read; empty: none
    bool Demo = false;
    int DemoIntervalSeconds = 10;
};

// The maker's side of the update protocol, and with Demo the newswire, on one HTTP server.
// Routes: /update.asp (cacheable, see ReplyCacheable; personal when it holds the message),
// /newversion.asp; with Demo also /demo/news, /demo/quotes?symbols=,
// /demo/article/ID, /demo/control (layout=changed|normal, add=N, headline=TEXT[&symbol=S])
// and /demo/log (the targets of the last kDemoLogLength demo pages requested, one a line).
class UpdateServer
{
  public:
    // Throws std::runtime_error when the request log cannot be opened (a PostgreSQL server that
    // cannot be reached is tried again while the server runs).
    explicit UpdateServer(UpdateServerOptions options);
    ~UpdateServer();

    // Binds the listening socket; false (with error set) when that fails.
    bool Bind(QString* error);
    int Port() const { return port_; }
    QByteArray BaseUrl() const; // "http://host:port"
    // Serves until Stop; call from one thread, Stop from any.
    void Serve();
    void Stop();

    // The definitions as they are now; problems with them go to stderr when they change.
    UpdateDefinitions CurrentDefinitions();

    static constexpr size_t kDemoLogLength = 1000;

  private:
    void AddRoutes();

    UpdateServerOptions options_;
    RequestLog log_;
    std::unique_ptr<GuardedHttpServer> http_;
    std::unique_ptr<DemoWire> wire_;
    int port_ = 0;
    std::mutex mutex_;
    QStringList lastProblems_;
    std::deque<std::string> demoRequests_;
};
