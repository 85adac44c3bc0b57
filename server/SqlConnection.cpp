#include "server/SqlConnection.h"

#include "server/PostgresConnection.h"
#include "server/SqliteConnection.h"

bool IsPostgresAddress(const QString& where)
{
    return where.startsWith(QLatin1String("postgresql://")) ||
           where.startsWith(QLatin1String("postgres://"));
}

SqlConnector MakeSqlConnector(const QString& where)
{
    if (IsPostgresAddress(where)) {
        PostgresConnection::CheckAddress(where);
        return [where] { return std::make_shared<PostgresConnection>(where); };
    }
    auto shared = std::make_shared<SqliteConnection>(where);
    return [shared] { return shared; };
}
