#pragma once

// A real PostgreSQL for the tests: initdb and pg_ctl from Debian's postgresql package, a cluster
// in a temporary folder, on 127.0.0.1 and a free port, removed when the fixture ends. PostgreSQL
// refuses to run as root, so a test run by root runs the server as "nobody" (setpriv).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class PostgresServer
{
  public:
    // Makes the cluster and starts it; error() says what failed.
    PostgresServer()
    {
        if (!dir_.isValid()) {
            error_ = "no temporary folder";
            return;
        }
        QProcess config;
        config.start("pg_config", {"--bindir"});
        if (!config.waitForFinished(10000) || config.exitCode() != 0) {
            error_ = "pg_config --bindir failed (libpq-dev)";
            return;
        }
        bin_ = QString::fromLocal8Bit(config.readAllStandardOutput().trimmed());
        if (geteuid() == 0 &&
            chown(QFile::encodeName(dir_.path()).constData(), 65534, 65534) != 0) {
            error_ = "cannot give the cluster's folder to nobody";
            return;
        }
        if (!run("initdb", {"-D", data(), "-U", "zarvane", "-A", "trust", "-E", "UTF8", "--no-sync",
                            "--no-instructions"}))
            return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port_ = probe.serverPort();
        probe.close();
        start();
    }
    ~PostgresServer()
    {
        if (running_)
            run("pg_ctl", {"-D", data(), "-m", "immediate", "-w", "stop"});
    }

    // Empty when the server runs.
    QString error() const { return error_; }
    QString url() const
    {
        return QStringLiteral("postgresql://zarvane@127.0.0.1:%1/postgres").arg(port_);
    }

    bool start()
    {
        running_ =
            run("pg_ctl", {"-D", data(), "-l", dir_.filePath("server.log"), "-w", "-t", "60", "-o",
                           QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                          "-c max_connections=200")
                               .arg(port_)
                               .arg(dir_.path()),
                           "start"});
        return running_;
    }
    bool stop()
    {
        running_ = !run("pg_ctl", {"-D", data(), "-m", "fast", "-w", "stop"});
        return !running_;
    }

  private:
    QString data() const { return dir_.filePath("data"); }

    bool run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = bin_ + '/' + tool;
        if (geteuid() == 0)
            process.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup",
                                                 "--clear-groups", "--", program} +
                                         arguments);
        else
            process.start(program, arguments);
        if (!process.waitForFinished(90000) || process.exitCode() != 0) {
            error_ = tool + ": " + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString bin_;
    QString error_;
    int port_ = 0;
    bool running_ = false;
};
