// zarvane-server: the maker's update server, with --demo also a newswire to read.

#include "core/Translations.h"
#include "server/RequestLog.h"
#include "server/UpdateServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Request fields come from anyone who asks: shown as text, never as terminal controls.
QByteArray Printable(const QByteArray& field)
{
    QByteArray out;
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte > 0x7e)
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

QByteArray Tr(const char* text)
{
    return QCoreApplication::translate("zarvane-server", text).toLocal8Bit();
}

int Report(const QString& database)
{
    RequestLog log(database);
    const RequestLog::Summary summary = log.Summarize();
    std::printf("%s: %lld\n%s: %lld\n",
                Tr(QT_TRANSLATE_NOOP("zarvane-server", "requests")).constData(), summary.Requests,
                Tr(QT_TRANSLATE_NOOP("zarvane-server", "installations")).constData(),
                summary.Installations);
    std::printf("%s:\n",
                Tr(QT_TRANSLATE_NOOP("zarvane-server", "installations by version")).constData());
    for (const auto& [version, count] : summary.Versions)
        std::printf("  %s: %lld\n", Printable(version).constData(), count);
    std::printf(
        "%s:\n",
        Tr(QT_TRANSLATE_NOOP("zarvane-server", "installations by distribution code")).constData());
    for (const auto& [code, count] : summary.DistributionCodes)
        std::printf("  %s: %lld\n", Printable(code).constData(), count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocked before any thread starts, so only the waiter below ever takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvane-server"));
    InstallTranslations();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "zarvane-server", "The Zarvane update server and demo newswire."));
    parser.addHelpOption();
    const QCommandLineOption host(
        QStringLiteral("host"),
        QCoreApplication::translate("zarvane-server", "Address to listen on (127.0.0.1)."),
        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QCoreApplication::translate("zarvane-server", "Port to listen on; 0 picks a free one."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption definitions(
        QStringLiteral("definitions"),
        QCoreApplication::translate("zarvane-server",
                                    "Folder of source definitions (with --demo: the demo's own)."),
        QStringLiteral("DIR"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QCoreApplication::translate("zarvane-server",
                                    "The request log: an SQLite file, or a PostgreSQL connection "
                                    "string postgresql://... (default: memory only)."),
        QStringLiteral("FILE|URL"));
    const QCommandLineOption trustProxy(
        QStringLiteral("trust-proxy"),
        QCoreApplication::translate(
            "zarvane-server",
            "The address of the proxy in front; only its X-Forwarded-For is read."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QCoreApplication::translate("zarvane-server", "Also serve the demo newswire."));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QCoreApplication::translate("zarvane-server",
                                    "Seconds between two demo headlines; 0 for none (10)."),
        QStringLiteral("SECONDS"), QStringLiteral("10"));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QCoreApplication::translate("zarvane-server",
                                    "Summarize the request log of --db and exit."));
    parser.addOptions({host, port, definitions, db, trustProxy, demo, interval, report});
    parser.process(app);

    auto fail = [](const QString& text) {
        std::fprintf(stderr, "zarvane-server: %s\n", qPrintable(text));
        return 1;
    };
    if (!parser.positionalArguments().isEmpty())
        return fail(QCoreApplication::translate("zarvane-server", "unexpected arguments: %1")
                        .arg(parser.positionalArguments().join(QLatin1Char(' '))));
    try {
        if (parser.isSet(report)) {
            if (!parser.isSet(db))
                return fail(
                    QCoreApplication::translate("zarvane-server", "--report needs --db FILE|URL"));
            return Report(parser.value(db));
        }

        UpdateServerOptions options;
        options.Host = parser.value(host);
        bool ok = false;
        options.Port = parser.value(port).toInt(&ok);
        if (!ok || options.Port < 0 || options.Port > 65535)
            return fail(QCoreApplication::translate("zarvane-server",
                                                    "--port takes a number from 0 to 65535"));
        options.DemoIntervalSeconds = parser.value(interval).toInt(&ok);
        if (!ok || options.DemoIntervalSeconds < 0)
            return fail(QCoreApplication::translate(
                "zarvane-server", "--interval takes a number of seconds, 0 or more"));
        options.Demo = parser.isSet(demo);
        if (parser.isSet(definitions) && !QFileInfo(parser.value(definitions)).isDir())
            return fail(
                QCoreApplication::translate("zarvane-server", "--definitions: %1 is not a folder")
                    .arg(parser.value(definitions)));
        if (parser.isSet(definitions))
            options.Definitions = parser.value(definitions);
        else if (options.Demo)
            options.Definitions = QStringLiteral(":/definitions");
        else
            return fail(
                QCoreApplication::translate("zarvane-server", "give --definitions DIR, or --demo"));
        if (parser.isSet(db))
            options.Database = parser.value(db);
        options.TrustProxy = parser.value(trustProxy);

        UpdateServer server(options);
        QString error;
        if (!server.Bind(&error))
            return fail(error);
        // Problems with the definitions show at once, not first at an installation's request.
        server.CurrentDefinitions();
        // Read by scripts and tests: never translated.
        std::printf("listening on %s\n", server.BaseUrl().constData());
        std::fflush(stdout);

        std::thread waiter([&server, &stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Stop();
        });
        server.Serve();
        // Serving ended without a signal (the socket failed): wake the waiter to end it.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
