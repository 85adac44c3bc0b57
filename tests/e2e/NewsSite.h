#pragma once

// The update server and news site of an end-to-end test on 127.0.0.1: an update file that
// hands the program one news source, and that source's listing page with the test's headlines.

#include "common/TestHttpServer.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

class NewsSite
{
  public:
    struct Headline
    {
        QByteArray Text;
        QByteArray Link;
    };

    NewsSite()
    {
        server_.server().Get(
            "/update.asp", [this](const httplib::Request&, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                res.set_content((updateFile_ ? *updateFile_ : UpdateFile()).toStdString(),
                                "text/plain");
            });
        server_.server().Get("/news", [this](const httplib::Request&, httplib::Response& res) {
            for (int waited = 0; holdPages_ && waited < 3000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content(Page().toStdString(), "text/html");
        });
        server_.start();
    }
    // The handlers read the members below, which go before server_ does: no request may still
    // be served by then. A held page is let go, as nobody waits for it any more.
    ~NewsSite()
    {
        holdPages_ = false;
        server_.stop();
    }

    // The value of UpdateSite that points the program here.
    QByteArray UpdateSite() const { return server_.url("/update.asp?version="); }
    QByteArray Url(const std::string& path) const { return server_.url(path); }

    // Headlines of the listing page, newest first as a news site lists them.
    void SetHeadlines(QList<Headline> headlines)
    {
        std::lock_guard lock(mutex_);
        headlines_ = std::move(headlines);
    }

    // While held, the listing page is answered only when released (at most 30 s later): the
    // program waits in its transfer meanwhile.
    void HoldPages(bool hold) { holdPages_ = hold; }

    // Serves this update file instead of the one that hands out the source.
    void SetUpdateFile(const QByteArray& file)
    {
        std::lock_guard lock(mutex_);
        updateFile_ = file;
    }

    QByteArray SourceRecord() const
    {
        const QByteArray marks =
            "<ul class=\"wire\">||~~/li></ul>||~~<li class=\"story\">||~~/a>||~~"
            "</li>||~~href=\"||~~\">||~~";
        return "100@@E2@@E2E Wire@@@@" + server_.url("/news") + "@@" + marks + "@@" +
               server_.url("/quotes?symbols=##,") + "@@" + marks + "@@Unknown symbol@@";
    }

    QByteArray UpdateFile() const
    {
        return "[url]\r\n1\r\n[end]\r\n[url1]\r\n" + SourceRecord() + "\r\n[end]\r\n";
    }

    // With a changed layout the listing page has none of the source's markers.
    void SetLayoutChanged(bool changed) { layoutChanged_ = changed; }

    QByteArray Page()
    {
        std::lock_guard lock(mutex_);
        if (layoutChanged_)
            return "<html><body>\n<div class=\"newsroom\">moved</div>\n</body></html>\n";
        QByteArray page = "<html><body>\n<ul class=\"wire\">\n";
        QList<QByteArray> items;
        for (const Headline& h : headlines_)
            items << "<li class=\"story\"><a href=\"" + h.Link + "\">" + h.Text + "</a></li>";
        return page + items.join('\n') + "</ul>\n</body></html>\n";
    }

    // Request targets in the order they arrived.
    std::vector<std::string> Requests() { return server_.requests(); }
    int CountRequests(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& target : server_.requests())
            n += target.rfind(prefix, 0) == 0;
        return n;
    }

  private:
    TestHttpServer server_;
    std::mutex mutex_;
    QList<Headline> headlines_;
    std::optional<QByteArray> updateFile_;
    std::atomic<bool> holdPages_ = false;
    std::atomic<bool> layoutChanged_ = false;
};
