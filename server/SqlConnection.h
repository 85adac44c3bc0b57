#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

using SqlRow = QList<QByteArray>;

// One connection to the request log's database, SQLite or PostgreSQL. Statements are written
// once for both: "?" for each parameter, "{bytes}" for the byte-string type and "{id}" for an
// ascending integer key. Parameters and results are byte strings (numbers as decimal text), so
// what an installation sent is kept byte for byte and never becomes part of a statement.
// Failures throw std::runtime_error; a connection that failed is not used again.
class SqlConnection
{
  public:
    virtual ~SqlConnection() = default;

    // The number of rows the statement changed.
    virtual qint64 Exec(const char* sql, const SqlRow& params = {}) = 0;
    virtual QList<SqlRow> Query(const char* sql, const SqlRow& params = {}) = 0;
    // Runs work in one transaction, committed when work returns and rolled back when it throws;
    // no other user of the connection comes between.
    virtual void InTransaction(const std::function<void()>& work) = 0;
    // Inside a transaction: waits until no other process changes the schema at the same time.
    virtual void LockSchema() = 0;
};

// Opens connections to one database: "postgresql://..." or "postgres://..." is a libpq
// connection string, anything else an SQLite file (":memory:" a database in memory). All
// connections to an SQLite database are one, shared; each PostgreSQL one is a connection of its
// own. Throws std::runtime_error when the database cannot be reached.
using SqlConnector = std::function<std::shared_ptr<SqlConnection>()>;
SqlConnector MakeSqlConnector(const QString& where);

// True when where names a PostgreSQL database.
bool IsPostgresAddress(const QString& where);
