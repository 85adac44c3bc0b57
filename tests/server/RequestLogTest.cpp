#include "server/RequestLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

UpdateRequest Request(const char* version, const char* a, const char* k,
                      const char* time = "2026-01-01T00:00:00Z")
{
    return {version, "100", a, k, k, time};
}

TEST(RequestLog, CountsEachInstallationOnceWithItsLatestVersion)
{
    RequestLog log(":memory:");
    log.Record(Request("100", "100", "0123456780"));
    log.Record(Request("101", "100", "0123456780")); // the same installation, upgraded
    log.Record(Request("100", "ACME", "8888888888"));
    log.Record(Request("100", "ACME", "1111111111"));

    const RequestLog::Summary summary = log.Summarize();
    EXPECT_EQ(summary.Requests, 4);
    EXPECT_EQ(summary.Installations, 3);
    const QList<QPair<QByteArray, qint64>> versions = {{"100", 2}, {"101", 1}};
    EXPECT_EQ(summary.Versions, versions);
    const QList<QPair<QByteArray, qint64>> codes = {{"100", 1}, {"ACME", 2}};
    EXPECT_EQ(summary.DistributionCodes, codes);
}

// Fields come from any installation on the net: quotes, SQL and odd bytes are kept as data.
TEST(RequestLog, KeepsHostileFieldsAsTheyCame)
{
    RequestLog log(":memory:");
    static constexpr char kOdd[] = "x'); DROP TABLE requests; --\0\xff";
    const QByteArray odd(kOdd, sizeof kOdd - 1); // the NUL inside, not the one that ends it
    log.Record({odd, odd, odd, odd, odd, "t"});
    log.Record(Request("100", "", ""));
    const QList<UpdateRequest> requests = log.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Version, odd);
    EXPECT_EQ(requests[0].S, odd);
    EXPECT_EQ(requests[1].A, "");
}

TEST(RequestLog, AMessageReachesEachInstallationOnce)
{
    RequestLog log(":memory:");
    const UpdateRequest first = Request("100", "100", "0123456780");
    const UpdateRequest second = Request("100", "100", "8888888888");
    const UpdateRequest anonymous = Request("100", "100", "");
    EXPECT_TRUE(log.FirstDelivery(first, "Hello"));
    EXPECT_FALSE(log.FirstDelivery(first, "Hello"));
    EXPECT_TRUE(log.FirstDelivery(first, "Hello again"));
    EXPECT_TRUE(log.FirstDelivery(second, "Hello"));
    EXPECT_TRUE(log.FirstDelivery(anonymous, "Hello"));
    EXPECT_TRUE(log.FirstDelivery(anonymous, "Hello"));
}

TEST(RequestLog, SurvivesAReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.sqlite");
    RequestLog(path).Record(Request("100", "100", "0123456780"));
    RequestLog reopened(path);
    reopened.Record(Request("100", "100", "0123456780"));
    EXPECT_EQ(reopened.Summarize().Requests, 2);
    EXPECT_EQ(reopened.Summarize().Installations, 1);
}

// A log written before the tables had a version: its requests and deliveries carry over.
TEST(RequestLog, BringsOlderTablesToItsVersionAndRefusesNewerOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.sqlite");
    {
        const auto db = MakeSqlConnector(path)();
        db->Exec("CREATE TABLE requests (id INTEGER PRIMARY KEY, time BLOB NOT NULL, version BLOB "
                 "NOT NULL, v BLOB NOT NULL, a BLOB NOT NULL, k BLOB NOT NULL, s BLOB NOT NULL)");
        db->Exec("CREATE TABLE deliveries (k BLOB NOT NULL, s BLOB NOT NULL, message BLOB NOT "
                 "NULL, PRIMARY KEY (k, s, message))");
        db->Exec("INSERT INTO requests (time, version, v, a, k, s) VALUES ('t', '100', '100', "
                 "'ACME', '0123456780', '0123456780')");
        db->Exec("INSERT INTO deliveries VALUES ('0123456780', '0123456780', 'Hello')");
    }
    {
        RequestLog log(path);
        EXPECT_EQ(log.Summarize().Requests, 1);
        EXPECT_FALSE(log.FirstDelivery(Request("100", "100", "0123456780"), "Hello"));
        EXPECT_TRUE(log.FirstDelivery(Request("100", "100", "0123456780"), "Hello again"));
        // A message too long for an index entry is still noted.
        const QByteArray longMessage(100000, 'x');
        EXPECT_TRUE(log.FirstDelivery(Request("100", "100", "0123456780"), longMessage));
        EXPECT_FALSE(log.FirstDelivery(Request("100", "100", "0123456780"), longMessage));
    }
    const auto db = MakeSqlConnector(path)();
    EXPECT_EQ(db->Query("SELECT version FROM schema_version"),
              QList<SqlRow>{{QByteArray::number(RequestTables::kSchemaVersion)}});
    db->Exec("UPDATE schema_version SET version = version + 1");
    EXPECT_THROW(RequestLog{path}, std::runtime_error);
}

TEST(RequestLog, RefusesAFileThatIsNoDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.sqlite");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(RequestLog{path}, std::runtime_error);
    EXPECT_THROW(RequestLog{dir.filePath("missing/folder/log.sqlite")}, std::runtime_error);
}

} // namespace
