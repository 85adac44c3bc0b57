#pragma once

#include "server/SqlConnection.h"

struct pg_conn;

// One connection to a PostgreSQL server, for one thread at a time. A statement that runs longer
// than kStatementSeconds is cancelled, and connecting gives up after kConnectSeconds unless the
// connection string says otherwise, so a slow or absent server fails a request instead of
// holding it.
class PostgresConnection : public SqlConnection
{
  public:
    static constexpr int kConnectSeconds = 2;
    static constexpr int kStatementSeconds = 2;

    explicit PostgresConnection(const QString& conninfo);
    ~PostgresConnection() override;

    // Throws when the connection string cannot be read; says nothing of the server.
    static void CheckAddress(const QString& conninfo);

    qint64 Exec(const char* sql, const SqlRow& params) override;
    QList<SqlRow> Query(const char* sql, const SqlRow& params) override;
    void InTransaction(const std::function<void()>& work) override;
    void LockSchema() override;

  private:
    struct Result;
    Result Run(const char* sql, const SqlRow& params);

    pg_conn* conn_ = nullptr;
};
