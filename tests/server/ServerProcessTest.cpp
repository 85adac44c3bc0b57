#include "server/ServerProcess.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(ServerProcess, DemoAnswersUpdatesServesTheWireAndStopsOnTerm)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("requests.sqlite");
    {
        ServerProcess server(ZARVANE_SERVER_EXE,
                             {"--demo", "--port", "0", "--interval", "0", "--db", db});
        ASSERT_GT(server.port(), 0) << server.firstLine().constData();
        const std::string base = server.baseUrl();

        auto update = server.Get("/update.asp?version=100&v=100&a=ACME&k=0123456780&s=0123456780");
        ASSERT_TRUE(update);
        EXPECT_EQ(update->status, 200);
        EXPECT_NE(update->body.find("[url1]\r\n100@@01@@"), std::string::npos);
        EXPECT_NE(update->body.find(base + "/demo/news@@"), std::string::npos);

        auto news = server.Get("/demo/news");
        ASSERT_TRUE(news);
        EXPECT_EQ(news->status, 200);
        EXPECT_NE(news->get_header_value("Content-Type").find("utf-8"), std::string::npos);
        EXPECT_NE(news->body.find("<ul class=\"wire\">"), std::string::npos);

        // The feed sources beside the marker source, and their feeds.
        EXPECT_NE(update->body.find("[url2]\r\n100@@02@@"), std::string::npos);
        EXPECT_NE(update->body.find("@@feed@@" + base + "/demo/atom@@"), std::string::npos);
        for (const auto& [path, type, root] :
             {std::tuple{"/demo/rss", "application/rss+xml", "<rss version=\"2.0\">"},
              std::tuple{"/demo/atom?symbols=LUMA", "application/atom+xml",
                         "<feed xmlns=\"http://www.w3.org/2005/Atom\""}}) {
            auto feed = server.Get(path);
            ASSERT_TRUE(feed) << path;
            EXPECT_EQ(feed->status, 200) << path;
            EXPECT_NE(feed->get_header_value("Content-Type").find(type), std::string::npos);
            EXPECT_NE(feed->body.find(root), std::string::npos) << path;
        }

        const struct
        {
            const char* target;
            int status;
        } controls[] = {
            {"/demo/control?add=1", 200},
            {"/demo/control?add=0", 400},
            {"/demo/control?add=x", 400},
            {"/demo/control?layout=sideways", 400},
            {"/demo/control", 400},
            {"/demo/control?headline=", 400},
            {"/demo/control?layout=changed", 200},
            {"/demo/article/999", 404},
            {"/nothing/here", 404},
        };
        for (const auto& c : controls) {
            auto reply = server.Get(c.target);
            ASSERT_TRUE(reply) << c.target;
            EXPECT_EQ(reply->status, c.status) << c.target;
        }
        EXPECT_EQ(server.Get("/demo/news")->body.find("<ul class=\"wire\">"), std::string::npos);

        server.Get("/demo/quotes?symbols=ALTB,KVRM");
        const std::string log = server.Get("/demo/log")->body;
        EXPECT_NE(log.find("/demo/quotes?symbols=ALTB,KVRM\n"), std::string::npos) << log;

        server.process().terminate();
        ASSERT_TRUE(server.process().waitForFinished(10000));
        EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.process().exitCode(), 0);
    }

    QProcess report;
    report.start(ZARVANE_SERVER_EXE, {"--report", "--db", db});
    ASSERT_TRUE(report.waitForFinished(10000));
    const QByteArray out = report.readAllStandardOutput();
    EXPECT_TRUE(out.contains("requests: 1\n")) << out.constData();
    EXPECT_TRUE(out.contains("installations: 1\n"));
    EXPECT_TRUE(out.contains("  ACME: 1\n"));
}

TEST(ServerProcess, OwnDefinitionsFolderIsServed)
{
    QTemporaryDir dir;
    QFile record(dir.filePath("01.source"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("7@@05@@Own@@@@${SERVER}/x@@<ul>||~~</ul>@@@@<ul>||~~</ul>@@@@\n");
    record.close();
    QFile message(dir.filePath("message.txt"));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write("Maintenance tonight\n");
    message.close();
    ServerProcess server(ZARVANE_SERVER_EXE, {"--definitions", dir.path()});
    ASSERT_GT(server.port(), 0);
    auto update = server.Get("/update.asp?version=100&v=7&a=100&k=0123456780&s=0123456780");
    ASSERT_TRUE(update);
    EXPECT_NE(update->body.find("[url]\r\n1\r\n[end]"), std::string::npos);
    EXPECT_NE(update->body.find("7@@05@@Own@@@@http://127.0.0.1:" + std::to_string(server.port()) +
                                "/x@@"),
              std::string::npos);
    EXPECT_NE(update->body.find("[message]\r\nMaintenance tonight\r\n[end]"), std::string::npos);
    // The same installation asks again: the sources come again, the message does not.
    auto again = server.Get("/update.asp?version=100&v=7&a=100&k=0123456780&s=0123456780");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body.find("[message]"), std::string::npos);
    EXPECT_NE(again->body.find("[url1]"), std::string::npos);
    // Without --demo there is no newswire.
    EXPECT_EQ(server.Get("/demo/news")->status, 404);
}

// The shipped systemd unit's command line, with its environment file's names, is one the server
// takes: an instance on the unit's port, behind the unit's proxy.
TEST(ServerProcess, TheShippedUnitsCommandLineStartsAnInstance)
{
    QFile unit(ZARVANE_SOURCE_DIR "/server/examples/zarvane-server@.service");
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    QString command;
    for (const QByteArray& line : unit.readAll().split('\n'))
        if (line.startsWith("ExecStart="))
            command = QString::fromUtf8(line.mid(10));
    QFile env(ZARVANE_SOURCE_DIR "/server/examples/zarvane-server.env");
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    const QByteArray names = env.readAll();
    ASSERT_TRUE(names.contains("\nZARVANE_DEFINITIONS=") && names.contains("\nZARVANE_DB="));

    QTemporaryDir dir;
    QStringList arguments = command.split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.takeFirst(), "/usr/bin/zarvane-server");
    arguments.replaceInStrings("%i", "0");
    arguments.replaceInStrings("${ZARVANE_DEFINITIONS}", dir.path());
    arguments.replaceInStrings("${ZARVANE_DB}", dir.filePath("requests.sqlite"));
    ServerProcess server(ZARVANE_SERVER_EXE, arguments);
    ASSERT_GT(server.port(), 0) << command.toStdString() << ": "
                                << server.process().readAllStandardError().constData();
    EXPECT_EQ(server.Get("/update.asp?version=100&v=7&a=100&k=1&s=1")->status, 200);
}

TEST(ServerProcess, BadCommandLinesFailWithAMessage)
{
    const QStringList cases[] = {{},
                                 {"--demo", "--port", "70000"},
                                 {"--demo", "--interval", "-1"},
                                 {"--report"},
                                 {"--demo", "--db", "postgresql://a:b@/x?nonsense=1"},
                                 {"--definitions", "/nonexistent/definitions"},
                                 {"--demo", "extra"}};
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(ZARVANE_SERVER_EXE, arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().startsWith("zarvane-server: "))
            << arguments.join(' ').toStdString();
    }
}

// The report and the server's messages speak the session's language.
TEST(ServerProcess, ReportAndMessagesSpeakTheSessionsLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", "de_DE.UTF-8");
    for (const char* overriding : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(overriding);
    const auto run = [&env](const QStringList& arguments, QByteArray* out) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(ZARVANE_SERVER_EXE, arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        *out = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitCode();
    };
    QByteArray out;
    EXPECT_EQ(run({"--report"}, &out), 1);
    EXPECT_EQ(QString::fromUtf8(out), "zarvane-server: --report braucht --db DATEI|URL\n");
    EXPECT_EQ(run({"--report", "--db", dir.filePath("log.db")}, &out), 0);
    EXPECT_TRUE(QString::fromUtf8(out).startsWith(
        "Anfragen: 0\nInstallationen: 0\nInstallationen nach Version:\n"))
        << out.constData();
}

TEST(ServerProcess, APortInUseIsReported)
{
    ServerProcess first(ZARVANE_SERVER_EXE, {"--demo"});
    ASSERT_GT(first.port(), 0);
    QProcess second;
    second.start(ZARVANE_SERVER_EXE, {"--demo", "--port", QString::number(first.port())});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
}

} // namespace
