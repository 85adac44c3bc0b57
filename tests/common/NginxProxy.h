#pragma once

// A real nginx for the tests with the configuration the server package ships, its upstream
// pointed at the given instances and its listen address at 127.0.0.1 and a free port; the rest
// of the configuration (pid, logs, temporary files) in a temporary folder.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

class NginxProxy
{
  public:
    explicit NginxProxy(const QList<int>& instancePorts)
    {
        QFile shipped(ZARVANE_SOURCE_DIR "/server/examples/nginx-zarvane-server.conf");
        if (!dir_.isValid() || !shipped.open(QIODevice::ReadOnly)) {
            error_ = "cannot read the shipped nginx configuration";
            return;
        }
        QString site = QString::fromUtf8(shipped.readAll());
        QString upstream;
        for (const int port : instancePorts)
            upstream += QStringLiteral("    server 127.0.0.1:%1;\n").arg(port);
        const QRegularExpression servers(QStringLiteral("(    server 127\\.0\\.0\\.1:\\d+;\\n)+"));
        if (!site.contains(servers) || !site.contains("    listen 80;\n")) {
            error_ = "the shipped nginx configuration has no upstream servers or listen 80";
            return;
        }
        site.replace(servers, upstream);
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port_ = probe.serverPort();
        probe.close();
        site.replace("    listen 80;\n", QStringLiteral("    listen 127.0.0.1:%1;\n").arg(port_));
        write("site.conf", site.toUtf8());
        const QByteArray temp = dir_.path().toUtf8();
        write("nginx.conf",
              (geteuid() == 0 ? QByteArray("user root root;\n") : QByteArray()) +
                  "daemon off;\nworker_processes 2;\nworker_rlimit_nofile 16384;\npid " + temp +
                  "/nginx.pid;\nerror_log " + temp +
                  "/error.log;\nevents { worker_connections 8192; }\nhttp {\n"
                  "  access_log off;\n  client_body_temp_path " +
                  temp + "/body;\n  proxy_temp_path " + temp + "/proxy;\n  fastcgi_temp_path " +
                  temp + "/fastcgi;\n  uwsgi_temp_path " + temp + "/uwsgi;\n  scgi_temp_path " +
                  temp + "/scgi;\n  include " + temp + "/site.conf;\n}\n");
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("nginx", {"-p", dir_.path(), "-c", dir_.filePath("nginx.conf"), "-e",
                                 dir_.filePath("error.log")});
        if (!process_.waitForStarted(10000)) {
            error_ = "nginx did not start: " + process_.errorString();
            return;
        }
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
            if (socket.waitForConnected(1000))
                return;
            QThread::msleep(20);
        }
        process_.waitForFinished(1000);
        error_ = "nginx does not listen: " + QString::fromLocal8Bit(process_.readAll()) +
                 QString::fromLocal8Bit(log());
    }
    ~NginxProxy()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(10000);
    }

    QString error() const { return error_; }
    int port() const { return port_; }
    QByteArray log() const
    {
        QFile file(dir_.filePath("error.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    void write(const char* name, const QByteArray& text)
    {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    QTemporaryDir dir_;
    QProcess process_;
    QString error_;
    int port_ = 0;
};
