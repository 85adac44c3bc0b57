// One whole news cycle against a local server: from the timer's tick (ProcessWeb) to the last
// headline handed to the ticker, on a 200 KB listing page or feed whose items are all new; and
// the transfer alone, beside the same transfer on Qt's network layer as the baseline of the run.

#include "app/StripDelivery.h"
#include "news/frmGetNews.h"

#include "common/TestHttpServer.h"
#include "core/CommonRoutines.h"
#include "core/Settings.h"
#include "ticker/Ticker.h"

#include <benchmark/benchmark.h>

#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {

const QByteArray Markers =
    R"(<ul class="news">||~~</li></ul>||~~<li>||~~</a>||~~</li>||~~href=||"||~~">||~~)";

QByteArray listingPage(int items, qsizetype bytes)
{
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><ul class=\"news\">";
    const qsizetype teaser = bytes / items - 120;
    for (int i = 0; i < items; ++i) {
        page += "<li><a href=\"/story/" + QByteArray::number(i) + "\">Z\xC3\xBCrich company " +
                QByteArray::number(i) + " &amp; partners</a><p>" + QByteArray(teaser, 'x') +
                "</p></li>";
    }
    return page + "</ul></body></html>";
}

// The same news as an RSS 2.0 feed of the same size.
QByteArray feed(int items, qsizetype bytes)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                      "<title>News</title>";
    const qsizetype teaser = bytes / items - 160;
    for (int i = 0; i < items; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "<item><title>Z\xC3\xBCrich company " + n + " &amp; partners</title><link>/story/" +
                n + "</link><guid>story-" + n + "</guid><description>" + QByteArray(teaser, 'x') +
                "</description></item>";
    }
    return body + "</channel></rss>";
}

// Serves body at /list, a connection a request. Not as a text type, so that the test server does
// not gzip it: its compression takes longer than the whole cycle. The page's <meta> gives the
// charset instead.
void serve(TestHttpServer& server, const QByteArray& body)
{
    server.server().set_keep_alive_max_count(1);
    server.serve("/list", body, "application/octet-stream");
    server.start();
}

void BM_NewsCycle(benchmark::State& state)
{
    const int items = int(state.range(0));
    const bool isFeed = state.range(1) != 0;
    TestHttpServer server;
    serve(server, isFeed ? feed(items, 200 * 1024) : listingPage(items, 200 * 1024));
    std::optional<ScopedConnectionTestForTesting> connGuard;
    connGuard.emplace([] { return true; });

    Settings settings;
    NewsSource source;
    source.Id = "01";
    source.PageUrl = server.url("/list");
    if (isFeed)
        source.Spare = "feed";
    else
        source.PageMarkers = Markers;
    SizeSymbols(source);
    settings.NewsSources.append(source);
    settings.NewsSourceCount = 1;
    settings.SelectedSource = 1;
    settings.MakeVisible = false;

    settings.NewsCacheSize = qint16(items + 1);
    Ticker ticker;
    ticker.setCache(settings.NewsCacheSize);
    frmGetNews form(settings);
    QObject::connect(&form, &frmGetNews::HeadlineFound,
                     [&](const FoundHeadline& h) { ShowHeadline(ticker, h, [] {}); });
    QElapsedTimer clock;
    qint64 lastCaption = 0;
    int captions = 0;
    QObject::connect(&ticker, &Ticker::PropertyChanged, [&](const QString& name) {
        if (name == QLatin1String("Caption")) {
            lastCaption = clock.nsecsElapsed();
            ++captions;
        }
    });

    for (auto _ : state) {
        form.ForgetNews();
        captions = 0;
        clock.start();
        form.ProcessWeb();
        if (captions != items)
            state.SkipWithError("the cycle did not deliver every headline");
        state.SetIterationTime(double(lastCaption) / 1e9);
    }
    connGuard.reset();
    state.counters["headlines"] = items;
}

// The transfer alone, to tell the network wait from the scraping and the ticker's work.
void BM_PageTransfer(benchmark::State& state)
{
    TestHttpServer server;
    serve(server, listingPage(50, 200 * 1024));
    HttpClient client;
    for (auto _ : state) {
        if (!client.Get(server.url("/list")).Ok)
            state.SkipWithError("the transfer failed");
    }
}

// The baseline of the same run: the same transfer on Qt's own network layer, which the client
// was built on before.
void BM_PageTransferQtBaseline(benchmark::State& state)
{
    TestHttpServer server;
    serve(server, listingPage(50, 200 * 1024));
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(QString::fromLatin1(server.url("/list")));
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        QNetworkReply* reply = manager.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
            state.SkipWithError("the transfer failed");
        delete reply;
    }
}

} // namespace

BENCHMARK(BM_PageTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTransferQtBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewsCycle)
    ->ArgNames({"items", "feed"})
    ->ArgsProduct({{50, 200}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Zarvane");
    // A cycle keeps what the publisher said in the store: a store of the benchmark's own.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
