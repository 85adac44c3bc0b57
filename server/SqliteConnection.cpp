#include "server/SqliteConnection.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

std::runtime_error Failure(sqlite3* db)
{
    return std::runtime_error(std::string("request log: ") + sqlite3_errmsg(db));
}

QByteArray WithTypes(const char* sql)
{
    return QByteArray(sql).replace("{bytes}", "BLOB").replace("{id}", "INTEGER PRIMARY KEY");
}

// One prepared statement for the length of a call.
class Statement
{
  public:
    Statement(sqlite3* db, const char* sql, const SqlRow& params)
    {
        if (sqlite3_prepare_v2(db, WithTypes(sql).constData(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw Failure(db);
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_blob(stmt_, i + 1, params[i].constData(), int(params[i].size()),
                              SQLITE_TRANSIENT);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Failure(sqlite3_db_handle(stmt_));
        return rc == SQLITE_ROW;
    }
    SqlRow Row() const
    {
        SqlRow row;
        for (int column = 0; column < sqlite3_column_count(stmt_); ++column)
            row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                  sqlite3_column_bytes(stmt_, column)));
        return row;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

SqliteConnection::SqliteConnection(const QString& path)
{
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("request log " + file.toStdString() + ": " + error);
    }
    sqlite3_busy_timeout(db_, 5000);
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(db_);
}

qint64 SqliteConnection::Exec(const char* sql, const SqlRow& params)
{
    std::lock_guard lock(mutex_);
    Statement stmt(db_, sql, params);
    while (stmt.Step()) {
    }
    return sqlite3_changes(db_);
}

QList<SqlRow> SqliteConnection::Query(const char* sql, const SqlRow& params)
{
    std::lock_guard lock(mutex_);
    Statement stmt(db_, sql, params);
    QList<SqlRow> rows;
    while (stmt.Step())
        rows.append(stmt.Row());
    return rows;
}

void SqliteConnection::InTransaction(const std::function<void()>& work)
{
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE", {});
    try {
        work();
        Exec("COMMIT", {});
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
