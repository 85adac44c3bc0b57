#pragma once

#include "server/SqlConnection.h"

#include <mutex>

struct sqlite3;

// An SQLite file (or ":memory:") shared by the threads of one process, one user at a time.
class SqliteConnection : public SqlConnection
{
  public:
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection() override;

    qint64 Exec(const char* sql, const SqlRow& params) override;
    QList<SqlRow> Query(const char* sql, const SqlRow& params) override;
    void InTransaction(const std::function<void()>& work) override;
    void LockSchema() override {} // the transaction already holds the file's write lock

  private:
    std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
};
