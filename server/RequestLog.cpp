#include "server/RequestLog.h"

#include <cstdio>
#include <stdexcept>

RequestLog::RequestLog(const QString& where, IfUnreachable unreachable)
    : connect_(MakeSqlConnector(where))
{
    try {
        writerDb_ = connect_();
        RequestTables::Prepare(*writerDb_);
        prepared_ = true;
    } catch (const std::exception& e) {
        if (unreachable == IfUnreachable::Fail || !IsPostgresAddress(where))
            throw;
        writerDb_.reset();
        std::lock_guard lock(mutex_);
        NoteFailure(e.what());
    }
    writer_ = std::thread([this] { Write(); });
}

RequestLog::~RequestLog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void RequestLog::Record(const UpdateRequest& request)
{
    {
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= size_t(kMaxWaiting)) {
            ++dropped_;
            return;
        }
        waiting_.push_back(request);
    }
    wake_.notify_one();
}

void RequestLog::Write()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        const auto end = waiting_.begin() + std::min<qsizetype>(kBatch, qsizetype(waiting_.size()));
        const QList<UpdateRequest> batch(waiting_.begin(), end);
        writing_ = true;
        lock.unlock();
        std::string error;
        try {
            if (!writerDb_)
                writerDb_ = connect_();
            if (!prepared_) // only this thread sets it
                RequestTables::Prepare(*writerDb_);
            RequestTables::Append(*writerDb_, batch);
        } catch (const std::exception& e) {
            error = e.what();
            writerDb_.reset();
        }
        lock.lock();
        writing_ = false;
        if (error.empty()) {
            prepared_ = true;
            waiting_.erase(waiting_.begin(), waiting_.begin() + batch.size());
            if (down_) {
                down_ = false;
                std::fprintf(stderr, "zarvane-server: request log: written again\n");
            }
            written_.notify_all();
            continue;
        }
        NoteFailure(error.c_str());
        if (stopping_) {
            std::fprintf(stderr, "zarvane-server: request log: %zu requests not written\n",
                         waiting_.size());
            waiting_.clear();
            written_.notify_all();
            return;
        }
        wake_.wait_for(lock, kRetry, [this] { return stopping_; });
    }
}

// Called with mutex_ held.
void RequestLog::NoteFailure(const char* error)
{
    down_ = true;
    const auto now = std::chrono::steady_clock::now();
    if (lastFailureLog_ && now - *lastFailureLog_ < kFailureLogInterval)
        return;
    lastFailureLog_ = now;
    std::fprintf(stderr, "zarvane-server: %s; %zu requests wait in memory", error, waiting_.size());
    if (dropped_ > 0)
        std::fprintf(stderr, ", %lld more not kept (at most %d wait)",
                     static_cast<long long>(dropped_), kMaxWaiting);
    std::fprintf(stderr, "\n");
}

bool RequestLog::FirstDelivery(const UpdateRequest& request, const QByteArray& message)
{
    if (request.K.isEmpty() && request.S.isEmpty())
        return true;
    std::shared_ptr<SqlConnection> db;
    {
        std::unique_lock lock(mutex_);
        if (down_ || !prepared_)
            return false;
        if (!pooled_.wait_for(lock, std::chrono::seconds(2), [this] {
                return !idle_.empty() || deliveryConnections_ < kDeliveryConnections;
            }))
            return false;
        if (idle_.empty()) {
            ++deliveryConnections_;
        } else {
            db = idle_.back();
            idle_.pop_back();
        }
    }
    try {
        if (!db)
            db = connect_();
        const bool first = RequestTables::NoteDelivery(*db, request, message);
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(db);
        }
        pooled_.notify_one();
        return first;
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(mutex_);
            --deliveryConnections_;
            NoteFailure(e.what());
        }
        pooled_.notify_one();
        return false;
    }
}

bool RequestLog::Flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, timeout, [this] { return waiting_.empty() && !writing_; });
}

RequestLog::Summary RequestLog::Summarize()
{
    Flush();
    return RequestTables::Summarize(*connect_());
}

QList<UpdateRequest> RequestLog::Requests()
{
    Flush();
    return RequestTables::Requests(*connect_());
}
