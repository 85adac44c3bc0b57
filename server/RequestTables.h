#pragma once

#include "server/SqlConnection.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// The fields of one update request as the installation sent them.
struct UpdateRequest
{
    QByteArray Version; // the program's version digits
    QByteArray V;       // definitions version
    QByteArray A;       // distribution code
    QByteArray K;       // installation number
    QByteArray S;       // installation number, second copy
    QByteArray Time;    // UTC, ISO 8601
};

struct RequestSummary
{
    qint64 Requests = 0;
    qint64 Installations = 0;                           // distinct installation numbers
    QList<QPair<QByteArray, qint64>> Versions;          // installations per program version
    QList<QPair<QByteArray, qint64>> DistributionCodes; // installations per distribution code
};

// The request log's tables, the same in SQLite and PostgreSQL, and what is done with them.
namespace RequestTables {

// The version of the tables this program writes. Older tables are brought up to it; newer ones
// are refused (std::runtime_error), since this program would not know what they hold.
constexpr int kSchemaVersion = 2;
void Prepare(SqlConnection& db);

// In one transaction, in their order.
void Append(SqlConnection& db, const QList<UpdateRequest>& requests);
// Notes that the installation was handed message; true when it had not been before. Atomic
// across every process that uses the database.
bool NoteDelivery(SqlConnection& db, const UpdateRequest& request, const QByteArray& message);
// An installation counts once, with the fields of its latest request.
RequestSummary Summarize(SqlConnection& db);
QList<UpdateRequest> Requests(SqlConnection& db);

} // namespace RequestTables
