#include "server/RequestTables.h"

#include <QCryptographicHash>

#include <algorithm>

#include <stdexcept>
#include <string>

namespace {

// Each version's steps, applied in turn to tables of an older version. Version 1 is the layout
// the first servers wrote without a version of their own, so its steps leave such tables as
// they are.
const char* const kVersion1[] = {
    "CREATE TABLE IF NOT EXISTS requests (id {id}, time {bytes} NOT NULL, version {bytes} NOT "
    "NULL, v {bytes} NOT NULL, a {bytes} NOT NULL, k {bytes} NOT NULL, s {bytes} NOT NULL)",
    "CREATE INDEX IF NOT EXISTS requests_installation ON requests (k, s)",
    "CREATE TABLE IF NOT EXISTS deliveries (k {bytes} NOT NULL, s {bytes} NOT NULL, message "
    "{bytes} NOT NULL, PRIMARY KEY (k, s, message))",
};

// Version 2 keys a delivery by the message's digest: a message longer than an index entry may
// be (about 2.7 kB in PostgreSQL) could not be noted at all.
QByteArray Digest(const QByteArray& message)
{
    return QCryptographicHash::hash(message, QCryptographicHash::Sha256);
}

void ToVersion2(SqlConnection& db)
{
    db.Exec("CREATE TABLE delivered (k {bytes} NOT NULL, s {bytes} NOT NULL, digest {bytes} NOT "
            "NULL, PRIMARY KEY (k, s, digest))");
    for (const SqlRow& row : db.Query("SELECT k, s, message FROM deliveries"))
        db.Exec("INSERT INTO delivered (k, s, digest) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                {row[0], row[1], Digest(row[2])});
    db.Exec("DROP TABLE deliveries");
}

QList<QPair<QByteArray, qint64>> Counts(SqlConnection& db, const char* sql)
{
    QList<QPair<QByteArray, qint64>> counts;
    for (const SqlRow& row : db.Query(sql))
        counts.append({row[0], row[1].toLongLong()});
    return counts;
}

// The latest request of each installation; an installation is its pair of numbers.
const std::string kLatest = "(SELECT version, a FROM requests r WHERE id = (SELECT MAX(id) FROM "
                            "requests WHERE k = r.k AND s = r.s)) AS latest";

// Rows per INSERT: one statement for many rows, well below either database's parameter limit.
constexpr int kRowsPerInsert = 100;

} // namespace

namespace RequestTables {

void Prepare(SqlConnection& db)
{
    db.InTransaction([&db] {
        db.LockSchema();
        db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const QList<SqlRow> rows = db.Query("SELECT version FROM schema_version");
        const int current = rows.isEmpty() ? 0 : rows.first().value(0).toInt();
        if (current > kSchemaVersion)
            throw std::runtime_error("request log: its tables are of version " +
                                     std::to_string(current) + ", newer than this server's " +
                                     std::to_string(kSchemaVersion));
        if (current == kSchemaVersion)
            return;
        if (current < 1) {
            for (const char* step : kVersion1)
                db.Exec(step);
        }
        if (current < 2)
            ToVersion2(db);
        static_assert(kSchemaVersion == 2, "the version below is the one just reached");
        db.Exec("DELETE FROM schema_version");
        db.Exec("INSERT INTO schema_version (version) VALUES (2)");
    });
}

void Append(SqlConnection& db, const QList<UpdateRequest>& requests)
{
    db.InTransaction([&] {
        for (qsizetype at = 0; at < requests.size(); at += kRowsPerInsert) {
            const qsizetype count = std::min<qsizetype>(kRowsPerInsert, requests.size() - at);
            // Built from the row count alone; the fields travel as parameters.
            QByteArray sql = "INSERT INTO requests (time, version, v, a, k, s) VALUES ";
            SqlRow params;
            for (qsizetype i = at; i < at + count; ++i) {
                sql += i == at ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
                const UpdateRequest& r = requests[i];
                params << r.Time << r.Version << r.V << r.A << r.K << r.S;
            }
            db.Exec(sql.constData(), params);
        }
    });
}

bool NoteDelivery(SqlConnection& db, const UpdateRequest& request, const QByteArray& message)
{
    return db.Exec("INSERT INTO delivered (k, s, digest) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                   {request.K, request.S, Digest(message)}) == 1;
}

RequestSummary Summarize(SqlConnection& db)
{
    RequestSummary summary;
    const SqlRow totals =
        db.Query("SELECT COUNT(*), (SELECT COUNT(*) FROM (SELECT DISTINCT k, s FROM requests) AS "
                 "installations) FROM requests")
            .value(0);
    summary.Requests = totals.value(0).toLongLong();
    summary.Installations = totals.value(1).toLongLong();
    summary.Versions = Counts(
        db, ("SELECT version, COUNT(*) FROM " + kLatest + " GROUP BY version ORDER BY version")
                .c_str());
    summary.DistributionCodes =
        Counts(db, ("SELECT a, COUNT(*) FROM " + kLatest + " GROUP BY a ORDER BY a").c_str());
    return summary;
}

QList<UpdateRequest> Requests(SqlConnection& db)
{
    QList<UpdateRequest> requests;
    for (const SqlRow& row : db.Query("SELECT version, v, a, k, s, time FROM requests ORDER BY id"))
        requests.append({row[0], row[1], row[2], row[3], row[4], row[5]});
    return requests;
}

} // namespace RequestTables
