#include "update/UpdateStep.h"
#include "update/UpdateMessages.h"

#include "common/TestSeams.h"
#include "core/CommonRoutines.h"
#include "core/Settings.h"
#include "news/frmGetNews.h"
#include "platform/MessageBox.h"
#include "update/frmMessage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "common/Gzip.h"
#include "common/RawHttpServer.h"
#include "common/TempConfig.h"
#include "common/TestHttpServer.h"
#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The settings store lives in a folder of its own for the whole run, set before anything
// opens it.
const TempConfig storeHome;

QByteArray RecordText(const QByteArray& id, const QByteArray& name)
{
    return "2.0@@" + id + "@@" + name + "@@@@http://" + id + "/all@@m~~@@@@@@@@";
}

const QString NotContacted = "Could not contact URL update server\nContinuing with default URL's";

// An update server on 127.0.0.1 whose answers the test changes between calls.
class UpdateServer
{
  public:
    UpdateServer()
    {
        http_.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                Reply reply{404, {}};
                std::chrono::milliseconds wait{0};
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request.target);
                    if (const auto it = answers_.find(request.path); it != answers_.end())
                        reply = it->second;
                    if (const auto it = delays_.find(request.path); it != delays_.end())
                        wait = it->second;
                }
                std::this_thread::sleep_for(wait);
                response.status = reply.status;
                response.set_content(reply.body.toStdString(), "text/plain");
            });
        http_.start();
    }

    void Answer(const std::string& path, const QByteArray& body, int status = 200)
    {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, body};
    }

    void Delay(const std::string& path, std::chrono::milliseconds wait)
    {
        std::lock_guard lock(mutex_);
        delays_[path] = wait;
    }

    QByteArray Site(const std::string& path) const { return http_.url(path) + "?version="; }

    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    struct Reply
    {
        int status;
        QByteArray body;
    };
    TestHttpServer http_;
    std::mutex mutex_;
    std::map<std::string, Reply> answers_;
    std::map<std::string, std::chrono::milliseconds> delays_;
    std::vector<std::string> requests_;
};

class UpdateStepTest : public testing::Test
{
  protected:
    std::optional<TestSeams> seams_;

    void SetUp() override
    {
        seams_.emplace([this] { return online; }, boxes);
        // As at program start: the settings are loaded before anything else uses the store.
        LoadSettings(settings);
        settings.UpdateSite = server.Site("/update.asp");
        settings.InstallationNumberK = settings.InstallationNumberS = "0123456780";
        settings.SelectedSourceId = "B2";
        settings.NewsSourceCount = 2;
        settings.NewsSources.resize(3);
        for (int slot = 1; slot <= 2; ++slot) {
            SizeSymbols(settings.NewsSources[slot]);
            ParseNewsSource(settings, slot, RecordText(slot == 1 ? "A1" : "B2", "stored"));
        }
        settings.DefinitionsVersion = "1.5";
        getNews.InetUpdate().setTransferTimeout(10000);
    }

    void TearDown() override { seams_.reset(); }

    // What the main form's update poll does until the step is done; returns the calls made.
    int RunUpdate()
    {
        int calls = 0;
        do {
            step.ProcessUpdate();
            ++calls;
        } while (!getNews.UpdateDone && getNews.ProcessMeAgain && calls < 20);
        return calls;
    }

    Settings Stored()
    {
        Settings stored;
        LoadSettings(stored);
        return stored;
    }

    UpdateServer server;
    bool online = true;
    QStringList boxes;
    Settings settings;
    frmGetNews getNews{settings};
    UpdateStep step{getNews, settings};
    UpdateMessages messages{step};
};

TEST_F(UpdateStepTest, RequestCarriesTheQuery)
{
    server.Answer("/update.asp", "[message]\r\nhi\r\n[end]\r\n");
    RunUpdate();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "/update.asp?version=100&v=1.5&a=100&k=0123456780&s=0123456780");
}

TEST_F(UpdateStepTest, OnlyAMessageShowsItKeepsRecordsAndSavesSlotOneSelected)
{
    server.Answer("/update.asp", "[message]\r\nNew version\r\nout now\r\n[end]\r\n");
    const QList<NewsSource> before = settings.NewsSources;

    EXPECT_EQ(RunUpdate(), 1);
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.ProcessMeAgain);
    EXPECT_FALSE(getNews.StillExecuting);
    ASSERT_TRUE(messages.MessageWindow());
    EXPECT_TRUE(messages.MessageWindow()->isVisible());
    EXPECT_EQ(messages.MessageWindow()->txtMessage()->toPlainText(), "New version\nout now\n");
    EXPECT_TRUE(boxes.isEmpty());

    EXPECT_EQ(settings.NewsSources, before);
    EXPECT_EQ(settings.SelectedSource, 1);
    EXPECT_EQ(settings.SelectedSourceId, "A1");
    const Settings stored = Stored();
    EXPECT_EQ(stored.NewsSourceCount, 2);
    EXPECT_EQ(stored.SelectedSourceId, "A1");
    EXPECT_EQ(stored.NewsSources[2].Id, "B2");
}

TEST_F(UpdateStepTest, TableWithAGapIsAppliedAndSaved)
{
    server.Answer("/update.asp", "[URL]\r\n3\r\n[END]\r\n[Url1]\r\n" + RecordText("N1", "one") +
                                     "\r\n[end]\r\n[url3]\r\n" + RecordText("N3", "three") +
                                     "\r\n[end]\r\n");
    RunUpdate();
    EXPECT_TRUE(getNews.UpdateDone);
    const Settings stored = Stored();
    ASSERT_EQ(stored.NewsSourceCount, 3);
    EXPECT_EQ(stored.NewsSources[1].Name, "one");
    EXPECT_EQ(stored.NewsSources[2].Name, "stored");
    EXPECT_EQ(stored.NewsSources[3].Name, "three");
    EXPECT_EQ(stored.SelectedSourceId, "N1");
    EXPECT_EQ(stored.DefinitionsVersion, "2.0");
}

TEST_F(UpdateStepTest, FileEndingInEndIsReadWhole)
{
    server.Answer("/update.asp", "[newversionurl]\r\nhttp://n/v\r\n[end]\r\n"
                                 "[contactemail]\r\nnew@contact\r\n[end]");
    RunUpdate();
    EXPECT_EQ(settings.NewVersionURL, "http://n/v");
    EXPECT_EQ(settings.ContactEmail, "new@contact");
}

TEST_F(UpdateStepTest, EmptyUpdateAddressIsIgnored)
{
    const QByteArray site = settings.UpdateSite;
    server.Answer("/update.asp", "[updateurl]\r\n[end]\r\n[message]\r\ngoes on\r\n[end]\r\n");
    EXPECT_EQ(RunUpdate(), 1);
    EXPECT_EQ(settings.UpdateSite, site);
    ASSERT_TRUE(messages.MessageWindow());
    EXPECT_EQ(messages.MessageWindow()->txtMessage()->toPlainText(), "goes on\n");
    EXPECT_TRUE(getNews.UpdateDone);
}

TEST_F(UpdateStepTest, StatusOtherThan200KeepsEverything)
{
    server.Answer("/update.asp", "[url]\r\n0\r\n[end]\r\n[contactemail]\r\nx@y\r\n[end]\r\n", 500);
    const Settings before = settings;
    EXPECT_EQ(RunUpdate(), 1);
    EXPECT_EQ(boxes, QStringList{NotContacted});
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.ProcessMeAgain);
    EXPECT_EQ(settings.NewsSourceCount, 2);
    EXPECT_EQ(settings.ContactEmail, before.ContactEmail);
    EXPECT_EQ(settings.SelectedSource, before.SelectedSource);
}

TEST_F(UpdateStepTest, AbortedTransferAsksAgain)
{
    settings.UpdateSite = "http://127.0.0.1:1/update.asp?version=";
    step.ProcessUpdate();
    EXPECT_TRUE(getNews.ProcessMeAgain);
    EXPECT_FALSE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.StillExecuting);
    EXPECT_TRUE(boxes.isEmpty());
}

// Whatever the part that came holds, an update file cut short is a failed transfer: nothing of
// it is applied, and the step asks again.
TEST_F(UpdateStepTest, AnUpdateFileCutShortIsNotApplied)
{
    QByteArray file = "[contactemail]\r\nnew@contact\r\n[end]\r\n[message]\r\n";
    for (int k = 0; file.size() < 20000; ++k)
        file += QByteArray::number(qint64(k) * 2654435761u % 1000003) + ' ';
    file += "\r\n[end]\r\n";
    const QByteArray gzipped = Gzip(file);
    RawHttpServer cut({"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                       "Content-Encoding: gzip\r\nContent-Length: " +
                           QByteArray::number(gzipped.size() / 2),
                       gzipped.left(gzipped.size() / 2)});
    settings.UpdateSite = cut.url("/update.asp?version=");
    const QByteArray contact = settings.ContactEmail;
    step.ProcessUpdate();
    EXPECT_EQ(settings.ContactEmail, contact);
    EXPECT_EQ(Stored().ContactEmail, contact);
    EXPECT_TRUE(getNews.ProcessMeAgain);
    EXPECT_FALSE(getNews.UpdateDone);
}

TEST_F(UpdateStepTest, ServerThatNeverAnswersEndsAfterFourAttempts)
{
    settings.UpdateSite = "http://127.0.0.1:1/update.asp?version=";
    EXPECT_EQ(RunUpdate(), 1 + UpdateStep::MaxRetriesAfterAbort);
    EXPECT_EQ(boxes, QStringList{NotContacted});
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.ProcessMeAgain);
    EXPECT_EQ(settings.NewsSourceCount, 2);
}

TEST_F(UpdateStepTest, OfflineRetriesAreBoundedToo)
{
    online = false;
    EXPECT_EQ(RunUpdate(), 1 + UpdateStep::MaxRetriesAfterAbort);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.StillExecuting);
}

TEST_F(UpdateStepTest, AnswerAfterAnAbortResetsTheRetries)
{
    settings.UpdateSite = "http://127.0.0.1:1/update.asp?version=";
    for (int attempt = 0; attempt < UpdateStep::MaxRetriesAfterAbort; ++attempt)
        step.ProcessUpdate();
    ASSERT_TRUE(getNews.ProcessMeAgain);
    settings.UpdateSite = server.Site("/update.asp");
    server.Answer("/update.asp", "[updateurl]\r\nhttp://127.0.0.1:1/dead?version=\r\n[end]\r\n");
    step.ProcessUpdate();
    ASSERT_TRUE(getNews.ProcessMeAgain);
    EXPECT_EQ(RunUpdate(), 1 + UpdateStep::MaxRetriesAfterAbort);
    EXPECT_TRUE(getNews.UpdateDone);
}

TEST_F(UpdateStepTest, ShutdownDuringTheTransferEndsTheCallQuietly)
{
    server.Delay("/update.asp", std::chrono::milliseconds(500));
    server.Answer("/update.asp", "[message]\r\nlate\r\n[end]\r\n");
    auto* form = new frmGetNews(settings);
    auto* shortLived = new UpdateStep(*form, settings);
    QTimer::singleShot(50, [&] {
        delete shortLived;
        delete form;
    });
    shortLived->ProcessUpdate();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(UpdateStepTest, BusyFormDoesNothing)
{
    server.Answer("/update.asp", "[message]\r\nhi\r\n[end]\r\n");
    const frmGetNews::Pass busy(getNews);
    getNews.RequestAnotherPass();
    step.ProcessUpdate();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(getNews.ProcessMeAgain);
    EXPECT_FALSE(getNews.UpdateDone);
}

TEST_F(UpdateStepTest, TwoAddressMovesInARowAreFollowed)
{
    const QByteArray moved = "[updateurl]\r\n" + server.Site("/second") + "\r\n[end]\r\n";
    server.Answer("/update.asp", moved + "[message]\r\nnot yet\r\n[end]\r\n");
    server.Answer("/second", "[UpdateUrl]\r\n" + server.Site("/third") + "\r\n[end]\r\n");
    server.Answer("/third", "[contactemail]\r\nthird@host\r\n[end]\r\n");

    step.ProcessUpdate();
    EXPECT_TRUE(getNews.ProcessMeAgain);
    EXPECT_FALSE(getNews.UpdateDone);
    EXPECT_EQ(settings.UpdateSite, server.Site("/second"));
    EXPECT_FALSE(messages.MessageWindow());

    EXPECT_EQ(RunUpdate(), 2);
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_EQ(settings.UpdateSite, server.Site("/third"));
    EXPECT_EQ(settings.ContactEmail, "third@host");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].rfind("/second?version=100&v=", 0), 0u);
    EXPECT_EQ(requests[2].rfind("/third?version=100&v=", 0), 0u);
}

TEST_F(UpdateStepTest, AddressThatKeepsMovingEndsTheStep)
{
    server.Answer("/update.asp", "[updateurl]\r\n" + server.Site("/loop") + "\r\n[end]\r\n");
    server.Answer("/loop", "[updateurl]\r\n" + server.Site("/update.asp") + "\r\n[end]\r\n");
    EXPECT_EQ(RunUpdate(), UpdateStep::MaxAddressMoves + 1);
    EXPECT_EQ(boxes, QStringList{NotContacted});
    EXPECT_TRUE(getNews.UpdateDone);
    EXPECT_FALSE(getNews.ProcessMeAgain);
}

TEST_F(UpdateStepTest, ClosedMessageWindowComesBackWithTheNewText)
{
    server.Answer("/update.asp", "[message]\r\nfirst\r\n[end]\r\n");
    RunUpdate();
    ASSERT_TRUE(messages.MessageWindow());
    messages.MessageWindow()->cmdClose()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(messages.MessageWindow());

    server.Answer("/update.asp", "[message]\r\nsecond\r\n[end]\r\n");
    RunUpdate();
    ASSERT_TRUE(messages.MessageWindow());
    EXPECT_TRUE(messages.MessageWindow()->isVisible());
    EXPECT_EQ(messages.MessageWindow()->txtMessage()->toPlainText(), "second\n");
}

TEST_F(UpdateStepTest, MessageWhileTheWindowIsOpenReplacesItsText)
{
    server.Answer("/update.asp", "[message]\r\nfirst\r\n[end]\r\n");
    RunUpdate();
    frmMessage* window = messages.MessageWindow();
    server.Answer("/update.asp", "[message]\r\nsecond\r\n[end]\r\n");
    RunUpdate();
    EXPECT_EQ(messages.MessageWindow(), window);
    EXPECT_EQ(window->txtMessage()->toPlainText(), "second\n");
}

TEST_F(UpdateStepTest, MessageIsDecodedForDisplay)
{
    server.Answer("/update.asp", "[message]\r\nUTF-8 \xc3\xa9\r\n[end]");
    RunUpdate();
    ASSERT_TRUE(messages.MessageWindow());
    EXPECT_EQ(messages.MessageWindow()->txtMessage()->toPlainText(),
              QString::fromUtf8("UTF-8 \xc3\xa9\n"));

    server.Answer("/update.asp", "[message]\r\nWindows \xe9\x80\r\n[end]");
    RunUpdate();
    EXPECT_EQ(messages.MessageWindow()->txtMessage()->toPlainText(),
              QString::fromUtf8("Windows \xc3\xa9\xe2\x82\xac\n"));
}

} // namespace

TEST_F(UpdateStepTest, ReservedDomainMeansNoUpdateServer)
{
    static QStringList lines;
    QLoggingCategory::setFilterRules(QStringLiteral("zarvane.update.info=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& m) {
            if (QByteArray(context.category) == "zarvane.update")
                lines << m;
        });
    for (const char* site : {"http://updates.zarvane.invalid/update.asp?version=",
                             "http://UPDATES.Example.INVALID./u?version=", "http://invalid/u"}) {
        lines.clear();
        getNews.UpdateDone = false;
        settings.UpdateSite = site;
        EXPECT_EQ(RunUpdate(), 1) << site;
        EXPECT_TRUE(getNews.UpdateDone) << site;
        EXPECT_FALSE(getNews.ProcessMeAgain) << site;
        EXPECT_FALSE(getNews.StillExecuting) << site;
        EXPECT_EQ(lines.size(), 1) << site;
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(settings.NewsSourceCount, 2);
    EXPECT_TRUE(server.Requests().empty());
}
