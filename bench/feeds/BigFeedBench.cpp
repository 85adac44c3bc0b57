// One news cycle of a 100,000-item feed (10 MB) against a local server, from the timer's tick to
// the end of the cycle, with the ticker's ring at 10 items. Printed: the cycle's CPU time beside
// two baselines of the same run (Qt's XML reader passing over every token of the same feed, the
// floor of any reading; one cycle of a 200-item feed), the headlines given to the ticker, and
// the resident memory before the cycle and after it, with their ratio.

#include "app/StripDelivery.h"
#include "news/frmGetNews.h"

#include "common/TestHttpServer.h"
#include "core/CommonRoutines.h"
#include "core/Settings.h"
#include "ticker/Ticker.h"

#include <QApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <cstdio>
#include <ctime>
#include <optional>

#include <unistd.h>

namespace {

constexpr int Items = 100000;
constexpr int Ring = 10;

QByteArray feed(int items, const QByteArray& tag)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                      "<title>News</title><link>https://news.example/</link>";
    body.reserve(items * 110);
    for (int i = items - 1; i >= 0; --i) {
        const QByteArray n = QByteArray::number(i);
        body += "<item><title>Company " + n + " &amp; Co " + tag + "</title><link>/s/" + n +
                "</link><guid>" + tag + n + "</guid><description>Up</description></item>";
    }
    return body + "</channel></rss>";
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Resident memory of the process, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(getpagesize()) / (1024.0 * 1024.0) : 0;
}

// The server runs in a process of its own, so that its buffers are not counted as the program's.
// Returns the server's base address; the server ends when the bench does.
QByteArray startServer(const QByteArray& big, const QByteArray& small)
{
    int ports[2];
    int alive[2];
    if (pipe(ports) != 0 || pipe(alive) != 0)
        return {};
    if (fork() == 0) {
        close(ports[0]);
        close(alive[1]);
        TestHttpServer server;
        server.serve("/big", big, "application/octet-stream");
        server.serve("/small", small, "application/octet-stream");
        server.start();
        const QByteArray url = server.url("");
        if (write(ports[1], url.constData(), size_t(url.size())) != url.size())
            _exit(1);
        close(ports[1]);
        char byte;
        while (read(alive[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(ports[1]);
    close(alive[0]);
    char url[256] = {};
    const ssize_t got = read(ports[0], url, sizeof url - 1);
    close(ports[0]);
    return got > 0 ? QByteArray(url, got) : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray big = feed(Items, "b");
    const QByteArray small = feed(200, "s");
    const QByteArray server = startServer(big, small);
    if (server.isEmpty()) {
        std::fprintf(stderr, "the feed server did not start\n");
        return 1;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Zarvane");
    std::optional<ScopedConnectionTestForTesting> connGuard;
    connGuard.emplace([] { return true; });

    Settings settings;
    NewsSource source;
    source.Id = "01";
    source.Spare = "feed";
    SizeSymbols(source);
    settings.NewsSources.append(source);
    settings.NewsSourceCount = 1;
    settings.SelectedSource = 1;
    settings.MakeVisible = false;
    settings.MonitorAll = true;

    settings.NewsCacheSize = Ring;
    Ticker ticker;
    ticker.setCache(Ring);
    frmGetNews form(settings);
    QObject::connect(&form, &frmGetNews::HeadlineFound,
                     [&](const FoundHeadline& h) { ShowHeadline(ticker, h, [] {}); });
    int captions = 0;
    QObject::connect(&ticker, &Ticker::PropertyChanged, [&](const QString& name) {
        if (name == QLatin1String("Caption"))
            ++captions;
    });
    const auto cycle = [&](const QByteArray& path) {
        settings.NewsSources[1].PageUrl = server + path;
        form.ForgetNews();
        captions = 0;
        const double start = threadCpuSeconds();
        form.ProcessWeb();
        return threadCpuSeconds() - start;
    };

    // The first cycle pays for what the program sets up once (the client, the ticker's fonts).
    cycle("/small");
    const double smallCpu = cycle("/small");
    const int smallCaptions = captions;

    double floorCpu = threadCpuSeconds();
    {
        QXmlStreamReader xml(big);
        while (!xml.atEnd())
            xml.readNext();
    }
    floorCpu = threadCpuSeconds() - floorCpu;

    const double before = residentMiB();
    const double bigCpu = cycle("/big");
    const int bigCaptions = captions;
    // What the cycle leaves to the event loop (the transfer's end, the memory's return) runs as
    // it would in the program.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const double after = residentMiB();
    connGuard.reset();

    std::printf("feed of %d items, %.1f MB; the ring holds %d\n", Items, double(big.size()) / 1e6,
                Ring);
    std::printf("cycle CPU            %8.3f s  (%d headlines to the ticker)\n", bigCpu,
                bigCaptions);
    std::printf("XML tokens only      %8.3f s  (floor; cycle = %.1f x floor)\n", floorCpu,
                bigCpu / floorCpu);
    std::printf("200-item cycle       %8.3f s  (%d headlines)\n", smallCpu, smallCaptions);
    std::printf("resident before      %8.1f MiB\n", before);
    std::printf("resident after       %8.1f MiB  (%.1f %% of before)\n", after,
                100.0 * after / before);
    const bool ok = bigCpu < 2.0 && after <= before * 1.1 && bigCaptions == Ring;
    std::printf("%s: under 2 s of CPU, resident back within 10 %%\n", ok ? "met" : "NOT MET");
    return ok ? 0 : 1;
}
