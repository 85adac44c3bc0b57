#pragma once

#include "server/RequestTables.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Who asks for updates: every update request, kept in an SQLite file or a PostgreSQL database
// (see MakeSqlConnector). A request is taken into memory at once and written by a thread of its
// own in batches: each batch is one transaction of at most kBatch requests, begun as soon as the
// previous one is committed, so no request waits on a commit and a slow commit only makes the
// next batch larger. While the database cannot be reached, at most kMaxWaiting requests wait in
// memory (more are counted, not kept) and are written when it is back; the failure is logged at
// most once a minute.
class RequestLog
{
  public:
    static constexpr int kBatch = 1000;
    static constexpr int kMaxWaiting = 100000;
    static constexpr int kDeliveryConnections = 4;
    static constexpr std::chrono::milliseconds kRetry{500};
    static constexpr std::chrono::seconds kFailureLogInterval{60};

    // What a PostgreSQL server that cannot be reached at start does: Fail throws, Wait goes on
    // and tries again (the tables are made ready then). A connection string that cannot be read,
    // and an SQLite file that cannot be opened or is no request log, always throw
    // std::runtime_error. ":memory:" keeps the log for the life of the object only.
    enum class IfUnreachable { Fail, Wait };
    explicit RequestLog(const QString& where, IfUnreachable unreachable = IfUnreachable::Fail);
    // Writes what waits; what cannot be written is counted on stderr.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void Record(const UpdateRequest& request);

    // True the first time an installation (its two numbers) is handed this message, across every
    // server that shares the database; an installation without numbers cannot be told apart and
    // always gets it. While the database cannot say, the message is held back for a later start.
    bool FirstDelivery(const UpdateRequest& request, const QByteArray& message);

    // Waits until every request recorded before is written; false when that took too long.
    bool Flush(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    using Summary = RequestSummary;
    // What is written, after a Flush. Throw std::runtime_error when the database fails.
    Summary Summarize();
    QList<UpdateRequest> Requests();

  private:
    void Write();
    void NoteFailure(const char* error);

    SqlConnector connect_;
    std::thread writer_;
    std::shared_ptr<SqlConnection> writerDb_; // the writer's own
    std::mutex mutex_;
    std::condition_variable wake_;    // to the writer: requests wait, or stop
    std::condition_variable written_; // from the writer: a batch is written
    std::condition_variable pooled_;  // a delivery connection is free
    std::deque<UpdateRequest> waiting_;
    std::vector<std::shared_ptr<SqlConnection>> idle_;
    int deliveryConnections_ = 0; // idle or in use
    bool writing_ = false;
    bool stopping_ = false;
    bool prepared_ = false; // the tables are at this program's version
    bool down_ = false;
    qint64 dropped_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastFailureLog_;
};
