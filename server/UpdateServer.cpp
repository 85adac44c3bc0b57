#include "server/UpdateServer.h"

#include "server/CacheableReply.h"
#include "server/GuardedHttpServer.h"

#include <QDateTime>

#include <cstdio>

namespace {

QByteArray Param(const httplib::Request& request, const char* name)
{
    return QByteArray::fromStdString(request.get_param_value(name));
}

void Reply(httplib::Response& response, int status, const QByteArray& body, const char* type)
{
    response.status = status;
    response.set_content(body.toStdString(), type);
}

const char* const kHtml = "text/html; charset=utf-8";
const char* const kText = "text/plain; charset=utf-8";
const char* const kRss = "application/rss+xml; charset=utf-8";
const char* const kAtom = "application/atom+xml; charset=utf-8";

} // namespace

UpdateServer::UpdateServer(UpdateServerOptions options)
    : options_(std::move(options)), log_(options_.Database, RequestLog::IfUnreachable::Wait),
      http_(std::make_unique<GuardedHttpServer>())
{
    // Without the library's SO_REUSEPORT, a second server on a port in use fails instead of
    // quietly taking half of the first one's requests.
    http_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    if (!options_.TrustProxy.isEmpty())
        http_->TrustProxy(options_.TrustProxy.toStdString());
}

UpdateServer::~UpdateServer() = default;

bool UpdateServer::Bind(QString* error)
{
    const std::string host = options_.Host.toStdString();
    port_ = options_.Port == 0 ? http_->bind_to_any_port(host)
                               : (http_->bind_to_port(host, options_.Port) ? options_.Port : -1);
    if (port_ <= 0) {
        *error =
            QStringLiteral("cannot listen on %1 port %2").arg(options_.Host).arg(options_.Port);
        return false;
    }
    http_->WidenListenQueue();
    if (options_.Demo)
        wire_ = std::make_unique<DemoWire>(BaseUrl(), options_.DemoIntervalSeconds);
    AddRoutes();
    return true;
}

QByteArray UpdateServer::BaseUrl() const
{
    // An address that listens everywhere is reached through the loopback.
    QByteArray host = options_.Host == QLatin1String("0.0.0.0") ? QByteArray("127.0.0.1")
                      : options_.Host == QLatin1String("::")    ? QByteArray("[::1]")
                                                                : options_.Host.toLatin1();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    return "http://" + host + ':' + QByteArray::number(port_);
}

void UpdateServer::Serve()
{
    http_->listen_after_bind();
}

void UpdateServer::Stop()
{
    http_->stop();
}

UpdateDefinitions UpdateServer::CurrentDefinitions()
{
    QStringList problems;
    // Read anew for every request, so edited definitions reach the next installation that asks.
    const UpdateDefinitions defs =
        UpdateDefinitions::Load(options_.Definitions, BaseUrl(), &problems);
    std::lock_guard lock(mutex_);
    if (problems != lastProblems_) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "zarvane-server: %s\n", qPrintable(problem));
        lastProblems_ = problems;
    }
    return defs;
}

void UpdateServer::AddRoutes()
{
    http_->Get("/update.asp", [this](const httplib::Request& request, httplib::Response& response) {
        const UpdateRequest fields{
            Param(request, "version"),
            Param(request, "v"),
            Param(request, "a"),
            Param(request, "k"),
            Param(request, "s"),
            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1()};
        UpdateDefinitions defs = CurrentDefinitions();
        log_.Record(fields);
        // The message window is for news to the user, not a greeting at every start.
        if (!defs.Message.isEmpty() && !log_.FirstDelivery(fields, defs.Message))
            defs.Message.clear();
        ReplyCacheable(request, response, defs.UpdateFile(), "text/plain",
                       defs.Message.isEmpty() ? Audience::Shared : Audience::Personal,
                       defs.MaxAgeSeconds);
    });
    http_->Get("/newversion.asp", [](const httplib::Request& request, httplib::Response& response) {
        const QByteArray version = HtmlEscaped(Param(request, "version"));
        Reply(response, 200,
              "<!DOCTYPE html>\n<html><head><meta "
              "charset=\"utf-8\"><title>Zarvane</title></head>\n<body>\n"
              "<h1>Zarvane</h1>\n<p>Your version: " +
                  version +
                  "</p>\n"
                  "<p>No newer version is published on this server.</p>\n</body></html>\n",
              kHtml);
    });
    if (!wire_)
        return;

    // Noted before the answer goes out, so a test that reads the log next finds its request.
    http_->OnRequest([this](const httplib::Request& request, httplib::Response&) {
        if (request.path.rfind("/demo/", 0) == 0 && request.path != "/demo/log") {
            std::lock_guard lock(mutex_);
            // Decoded, so a test reads the symbols as the client joined them.
            demoRequests_.push_back(httplib::detail::decode_url(request.target, false));
            if (demoRequests_.size() > kDemoLogLength)
                demoRequests_.pop_front();
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->Get("/demo/news", [this](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, wire_->ListingPage(), kHtml);
    });
    http_->Get("/demo/quotes",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Reply(response, 200, wire_->SymbolPage(Param(request, "symbols")), kHtml);
               });
    for (const auto& [path, format] : {std::pair{"/demo/rss", DemoWire::FeedFormat::Rss},
                                       std::pair{"/demo/atom", DemoWire::FeedFormat::Atom}}) {
        const char* const type = format == DemoWire::FeedFormat::Rss ? kRss : kAtom;
        // clang 14 cannot capture a structured binding.
        http_->Get(path, [this, feed = format, type](const httplib::Request& request,
                                                     httplib::Response& response) {
            Reply(response, 200, wire_->Feed(feed, Param(request, "symbols")), type);
        });
    }
    http_->Get(R"(/demo/article/([^/]*))", [this](const httplib::Request& request,
                                                  httplib::Response& response) {
        if (const auto page = wire_->ArticlePage(QByteArray::fromStdString(request.matches[1])))
            Reply(response, 200, *page, kHtml);
        else
            Reply(response, 404, "No such story\n", kText);
    });
    http_->Get("/demo/control", [this](const httplib::Request& request,
                                       httplib::Response& response) {
        QByteArray said;
        if (request.has_param("layout")) {
            const QByteArray layout = Param(request, "layout");
            if (layout != "changed" && layout != "normal")
                return Reply(response, 400, "layout is changed or normal\n", kText);
            wire_->SetLayout(layout == "changed" ? DemoWire::Layout::Changed
                                                 : DemoWire::Layout::Normal);
            said += "layout " + layout + '\n';
        }
        if (request.has_param("add")) {
            bool ok = false;
            const int count = Param(request, "add").toInt(&ok);
            if (!ok || count < 1 || count > 100)
                return Reply(response, 400, "add is a count from 1 to 100\n", kText);
            for (const int id : wire_->AddNext(count))
                said += "added " + QByteArray::number(id) + '\n';
        }
        if (request.has_param("headline")) {
            const QByteArray headline = Param(request, "headline");
            if (headline.trimmed().isEmpty())
                return Reply(response, 400, "headline is empty\n", kText);
            said += "added " + QByteArray::number(wire_->Add(headline, Param(request, "symbol"))) +
                    '\n';
        }
        if (said.isEmpty())
            return Reply(response, 400,
                         "give layout=changed|normal, add=N or headline=TEXT[&symbol=S]\n", kText);
        Reply(response, 200, said, kText);
    });
    http_->Get("/demo/log", [this](const httplib::Request&, httplib::Response& response) {
        std::string lines;
        {
            std::lock_guard lock(mutex_);
            for (const std::string& target : demoRequests_)
                lines += target + '\n';
        }
        response.set_content(lines, kText);
    });
}
