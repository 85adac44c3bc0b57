#pragma once

#include "core/SourceMarks.h"
#include "news/FeedNews.h"
#include "news/HeadlineWords.h"
#include "news/HttpClient.h"
#include "news/PoliteFetch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

struct NewsSource;
struct Settings;
struct Delivery;
struct FeedReadResult;
struct FeedLink;

// The watch and hide words the settings ask for: the preferences' lists, and the monitored
// symbols as watch words while the preferences include them.
HeadlineWords WordsOf(const Settings& settings);

// A byte transfer's outcome: the whole body, the rebuilt header block and its status word.
// Ok is false when the transfer failed; TransferError and TransferAborted are then set as well.
struct ByteTransferResult
{
    bool Ok = false;
    QByteArray Body;
    QByteArray Header;
    QByteArray Status;
};

// A headline a news cycle found and the hide words let through, as the strip is to take it.
struct FoundHeadline
{
    QString Caption;
    QString Source; // the source's name as shown
    QByteArray SourceId;
    QString Link;
    QString Description; // a feed item's, plain text; empty for a listing page's headline
    bool Watched = false;
    QTime Arrived;
    // The settings ask for the strip to start over and show for each new headline.
    bool MakeVisible = false;
    // The source's label to show before the headline (empty: none) and its colour (#rrggbb, or
    // empty for none).
    QString Label;
    QString Color;
};

// The hidden retrieval form: every download of the program runs here, on two clients that never
// overlap within one cycle (the busy flag StillExecuting turns nested cycles into no-ops).
class frmGetNews : public QObject
{
    Q_OBJECT
  public:
    explicit frmGetNews(Settings& settings, QObject* parent = nullptr);
    ~frmGetNews() override;

    // Read by the application core and the update step; written only by the form, its Pass and
    // the two calls below.
    bool UpdateDone = false;
    bool ProcessMeAgain = false;
    bool StillExecuting = false;
    // First raw item of the last complete news cycle of the first source read (a feed source:
    // the id of its first item); empty when there is none.
    QByteArray LastNews() const;
    // The same of any source read, by its id.
    QByteArray LastNewsOf(const QByteArray& sourceId) const;
    // Every source's place is forgotten: the next cycle delivers each whole.
    void ForgetNews();

    // State of the current transfer, for tests: whether it failed, whether its result must not
    // be used, and the body it received.
    bool transferError() const { return TransferError; }
    bool transferAborted() const { return TransferAborted; }
    const QByteArray& pageText() const { return PageText; }

    // One news cycle: fetch each source read (the selected one, or those ticked together), one
    // after the other, and deliver each one's new headlines in turn. In symbol mode each reads
    // its symbol page with the selected source's symbols; an address read already in the cycle
    // is not read again. A feed answering with a status other than 2xx is a failed transfer. The
    // request is conditional on what the source answered before; a 304 is a cycle without news. A
    // source that asked for a pause (Retry-After, max-age, <ttl>, back-off) is not asked before its
    // end, one that answered 410 not until ResumeGoneSource.
    void ProcessWeb();

    // Whether the selected source's symbol page knows Symbol. False when offline; for a feed
    // source also when the symbol's feed does not read as a feed or holds no items.
    bool CheckSymbols(const QByteArray& Symbol);
    // The same against the given source, which need not be the selected one.
    bool CheckSymbols(const NewsSource& source, const QByteArray& Symbol);

    // Why address is no feed the program can read (no download, a status other than 2xx, no RSS
    // or Atom), or an empty text when it is one. When it is a web page naming feeds in its head,
    // offered (when given) gets them. Downloads on InetUpdate with the proxy from the settings;
    // the busy flag is not touched, so a news cycle may run meanwhile.
    QString CheckFeed(const QByteArray& address, QList<FeedLink>* offered = nullptr);

    // Fetches url on InetUpdate with the proxy from the settings, cancelling any transfer still
    // running there; the update step runs its cycle through it. A failure sets TransferError and
    // TransferAborted. Waits processing events.
    ByteTransferResult ByteTransfer(const QByteArray& url);

    // The user has acted: a source read that answered 410 Gone is asked again.
    void ResumeGoneSource();

    // Sets TransferAborted and cancels both clients; the form must not be used for transfers after.
    void Unload();

    // The update step's verdicts on the schedule: run again at the next poll, or done.
    void RequestAnotherPass() { ProcessMeAgain = true; }
    void FinishUpdate() { UpdateDone = true; }

    // One transfer pass of the update step or the symbol check: the form is busy from here until
    // Keep, Release or the end of the pass, and the pass starts with no error, no repeat and no
    // page. A form deleted meanwhile is left alone.
    class Pass
    {
      public:
        explicit Pass(frmGetNews& form);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        // The form is free again; Keep also leaves the pass's page in PageText.
        void End();
        void Keep(const QByteArray& page);
        // The form is free again, its error state cleared as after an idle cycle.
        void Release();

      private:
        QPointer<frmGetNews> form_;
        bool open_ = true;
    };

    // The two clients (the news page; the update file and symbol checks), for time-outs in tests.
    HttpClient& inetVOVCompanyReleases() { return news_; }
    HttpClient& InetUpdate() { return update_; }

  signals:
    // A message for the user (a changed layout, corrupted markers). Connect it directly: the form
    // stays busy while the box is open, so no cycle starts behind it.
    void MessageRequested(const QString& text);
    // Markers no longer match the page: the news schedule must stop and the settings dialog open.
    void LayoutChanged();
    // The same for one of several sources read together: it is taken out of SelectedSources in
    // memory and the others go on; the settings dialog is to open.
    void SourceLayoutChanged(const QByteArray& sourceId);
    // A news cycle found a headline, one signal each, in the order they are to reach the strip.
    // Connect it directly: the strip must hold the item before the next one comes.
    void HeadlineFound(const FoundHeadline& headline);
    // Watched headlines were found in a cycle and the user asked to be told of them: once a
    // cycle, after its last HeadlineFound, with the first of them and how many more came.
    void WatchedHeadline(const QString& headline, const QString& source, const QString& link,
                         int more);
    // A news page transfer ended: failure is empty when the page came, else what failed in one
    // short line ("news.example.com: connection refused"). With several sources, each page that
    // came says so, and the failures of a cycle come together at its end, a line each, after
    // the source's name.
    void NewsTransferEnded(const QString& failure);

  private:
    // What the cycles of one source left behind.
    struct SourceNews
    {
        QByteArray LastNews;
        // The ids of the last feed cycle's items, valid while LastNews is still the one they
        // came with.
        FeedIdSet SeenIds;
        QByteArray SeenFor;
        // The address whose page gave LastNews.
        QByteArray ShownFrom;
    };

    QByteArray pageAddress(const NewsSource& source) const;
    void applyProxy(HttpClient& client);
    void readSource(const NewsSource& source);
    void ended(const NewsSource& source, const QString& failure);
    void deliver(const QList<Delivery>& deliveries, const NewsSource& source);
    void deliverFeed(const FeedReadResult& feed, const NewsSource& source, SourceNews& news);
    void followPermanentRedirect(const HttpResult& page, QByteArray& address, FetchState& fetch,
                                 const QByteArray& id);
    QString goneText(const NewsSource& source) const;
    QString failureText(const HttpResult& page, PoliteFetch::Verdict verdict,
                        const FetchState& fetch, const NewsSource& source) const;
    void show(const QString& caption, const QString& link, const NewsSource& source,
              const QString& description = {});
    void notifyWatched();
    const HeadlineWords& words();
    const SourceMarks& marks();
    void layoutChanged(const NewsSource& source);
    void message(const QString& text);
    void release();

    bool TransferError = false;
    bool TransferAborted = false;
    QByteArray PageText;
    Settings& settings_;
    HttpClient news_;
    HttpClient update_;
    bool unloaded_ = false;
    QHash<QByteArray, SourceNews> sourceNews_;
    // A cycle is reading more than one source: their failures and watched headlines wait for
    // its end.
    bool several_ = false;
    QStringList failures_;
    bool cycling_ = false;
    // The first watched headline of the cycle being delivered, and how many there were.
    struct WatchedInCycle
    {
        QString Headline, Source, Link;
        int Count = 0;
    } watched_;
    // Built again only when the lists it comes from change: a long list takes a while to build.
    HeadlineWords words_;
    QByteArray wordsFrom_;
    SourceMarks marks_;
    QByteArray marksFrom_;
};
