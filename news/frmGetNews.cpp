#include "news/frmGetNews.h"

#include "core/CommonRoutines.h"
#include "core/Settings.h"
#include "core/TextDecoding.h"
#include "news/FeedCheck.h"
#include "news/FeedNews.h"
#include "news/FeedReader.h"
#include "news/HeadlineText.h"
#include "news/PoliteFetch.h"
#include "news/Scraper.h"
#include "platform/FreedMemory.h"
#include "platform/NestedLoop.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTime>
#include <QTimer>
#include <algorithm>

#include <utility>

Q_LOGGING_CATEGORY(lcNews, "zarvane.news", QtWarningMsg)

namespace {

constexpr qsizetype BigBody = 1024 * 1024;

bool isSuccess(const QByteArray& status)
{
    return status.size() == 3 && status.startsWith('2');
}

// What the publishers said is a help, not a duty: a store that cannot be read or written must
// not stop the news.
FetchState loadFetchState(const QByteArray& id)
{
    try {
        return LoadFetchState(id);
    } catch (...) {
        qCWarning(lcNews) << "what the publisher of" << id << "said could not be read";
        return {};
    }
}

void keepFetchState(const QByteArray& id, const FetchState& state)
{
    try {
        SaveFetchState(id, state);
    } catch (...) {
        qCWarning(lcNews) << "what the publisher of" << id << "said could not be stored";
    }
}

} // namespace

namespace {

bool watchesSymbols(const Settings& settings)
{
    return settings.Preferences.WatchSymbols && !settings.MonitorAll;
}

} // namespace

HeadlineWords WordsOf(const Settings& settings)
{
    const TickerPreferences& p = settings.Preferences;
    QStringList watch = HeadlineWords::Parse(QString::fromUtf8(p.WatchWords));
    if (watchesSymbols(settings)) {
        for (const QByteArray& symbol : settings.Selected().Symbols)
            watch += HeadlineWords::Parse(QString::fromLatin1(symbol));
    }
    return {watch, HeadlineWords::Parse(QString::fromUtf8(p.HideWords))};
}

frmGetNews::frmGetNews(Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), news_(this), update_(this)
{
}

frmGetNews::~frmGetNews()
{
    Unload();
}

void frmGetNews::Unload()
{
    unloaded_ = true;
    TransferAborted = true;
    news_.Cancel();
    update_.Cancel();
}

void frmGetNews::release()
{
    StillExecuting = false;
    TransferError = false;
    TransferAborted = unloaded_;
}

void frmGetNews::applyProxy(HttpClient& client)
{
    client.setProxy(settings_.UseProxy, settings_.ProxyAddress, settings_.ProxyPort);
}

QByteArray frmGetNews::pageAddress(const NewsSource& source) const
{
    if (settings_.MonitorAll)
        return source.PageUrl;
    const QByteArray& pattern = source.SymbolPageUrl;
    const qsizetype slot = pattern.indexOf("##");
    if (slot < 0)
        return pattern;
    // The separator stands between two symbols only, never before the first.
    QByteArray address = pattern.left(slot);
    QByteArray separator;
    for (const QByteArray& symbol : settings_.Selected().Symbols) {
        const QByteArray trimmed = symbol.trimmed();
        if (trimmed.isEmpty())
            continue;
        address += separator + trimmed;
        separator = pattern.mid(slot + 2, 1);
    }
    return address + pattern.mid(slot + 3);
}

QByteArray frmGetNews::LastNews() const
{
    return LastNewsOf(settings_.ReadSources().constFirst()->Id);
}

QByteArray frmGetNews::LastNewsOf(const QByteArray& sourceId) const
{
    return sourceNews_.value(sourceId).LastNews;
}

void frmGetNews::ForgetNews()
{
    for (SourceNews& news : sourceNews_)
        news.LastNews.clear();
}

void frmGetNews::message(const QString& text)
{
    // The box runs its own event loop: no cycle may start behind it and stack another box.
    const bool busy = StillExecuting;
    StillExecuting = true;
    QPointer<frmGetNews> self(this);
    emit MessageRequested(text);
    if (self)
        StillExecuting = busy;
}

void frmGetNews::ProcessWeb()
{
    if (StillExecuting || cycling_ || unloaded_)
        return;
    TransferError = false;
    TransferAborted = false;
    StillExecuting = true;
    if (!IsOnline()) {
        emit NewsTransferEnded(tr("no internet connection"));
        return release();
    }
    // The records may change while a transfer waits: each source is read from a copy. All the
    // built-in sources share one symbol feed, which is read once.
    QList<NewsSource> sources;
    QList<QByteArray> addresses;
    const QList<const NewsSource*> chosen = settings_.ReadSources();
    for (const NewsSource* source : chosen) {
        const QByteArray address = pageAddress(*source);
        if (chosen.size() > 1 && (address.trimmed().isEmpty() || addresses.contains(address)))
            continue;
        addresses.append(address);
        sources.append(*source);
    }
    QPointer<frmGetNews> self(this);
    cycling_ = true;
    several_ = sources.size() > 1;
    failures_.clear();
    const auto done = qScopeGuard([this, self] {
        if (self)
            cycling_ = several_ = false;
    });
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (i > 0) {
            TransferError = false;
            TransferAborted = false;
            StillExecuting = true;
        }
        readSource(sources[i]);
        if (!self || unloaded_)
            return;
    }
    if (several_) {
        notifyWatched();
        if (self && !failures_.isEmpty())
            emit NewsTransferEnded(failures_.join(u'\n'));
    }
}

// With several sources each failure waits for the cycle's end, named by its source.
void frmGetNews::ended(const NewsSource& source, const QString& failure)
{
    if (!several_ || failure.isEmpty())
        return emit NewsTransferEnded(failure);
    const QString name = DecodeText(source.Name);
    failures_.append(failure.startsWith(name) ? failure : tr("%1: %2").arg(name, failure));
}

void frmGetNews::readSource(const NewsSource& source)
{
    QByteArray address = pageAddress(source);
    const bool feed = IsFeedSource(source);
    const QByteArray sourceId = source.Id;
    FetchState fetch = loadFetchState(sourceId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!PoliteFetch::MayAsk(fetch, address, now)) {
        // A source that is gone says so at every tick; a pause leaves the last word standing.
        if (PoliteFetch::IsGone(fetch, address))
            ended(source, goneText(source));
        return release();
    }
    applyProxy(news_);
    // A big body leaves much freed memory behind: it goes back once the cycle's buffers are gone,
    // the transfer's own among them, which go when the event loop next runs.
    qsizetype received = 0;
    const auto trim = qScopeGuard([&received] {
        if (received > BigBody)
            QTimer::singleShot(0, &ReturnFreedMemory);
    });
    QPointer<frmGetNews> self(this);
    // Validators only stand for news this form has shown: after a start, or once the user has
    // made the form forget its last news, an unchanged page must still come whole.
    const bool shown = !sourceNews_.value(sourceId).LastNews.isEmpty() &&
                       sourceNews_.value(sourceId).ShownFrom == address;
    const HttpResult page = news_.Get(
        address, shown ? PoliteFetch::ConditionalHeaders(fetch, address) : QList<QByteArray>());
    received = page.Body.size();
    if (!self)
        return;
    const qint64 interval = qint64(settings_.MonitorMinutes) * 60;
    const PoliteFetch::Verdict verdict =
        page.Ok ? PoliteFetch::Record(fetch, address, page, now, interval)
                : PoliteFetch::Verdict::Failed;
    if (page.Ok && !unloaded_) {
        if (verdict == PoliteFetch::Verdict::Fresh || verdict == PoliteFetch::Verdict::Unchanged)
            followPermanentRedirect(page, address, fetch, sourceId);
        keepFetchState(sourceId, fetch);
    }
    // A publisher's passing outage must not stop the schedule the way a changed layout does.
    const bool unchanged = verdict == PoliteFetch::Verdict::Unchanged;
    const bool refused =
        verdict == PoliteFetch::Verdict::Throttled || verdict == PoliteFetch::Verdict::Gone;
    if (!page.Ok || unloaded_ || unchanged || refused || (feed && !isSuccess(page.Status))) {
        qCDebug(lcNews) << "news transfer ended without a page:" << page.ErrorText << page.Status;
        TransferError = !unchanged;
        TransferAborted = !unchanged;
        if (!unchanged)
            PageText.clear();
        release();
        if (!unloaded_)
            ended(source, unchanged ? QString() : failureText(page, verdict, fetch, source));
        return;
    }
    // A body that is no feed is a failed cycle, as an outage is: the address may serve a feed
    // again.
    FeedReadResult read;
    if (feed) {
        read = ReadFeed(page.Body, page.FinalUrl, page.ContentType);
        if (!read.wellFormed) {
            qCDebug(lcNews) << "not a feed:" << read.error;
            PageText.clear();
            release();
            ended(source, tr("The source does not hold a feed"));
            return;
        }
    }
    if (feed)
        PoliteFetch::HoldFor(fetch, now, PoliteFetch::FeedTtl(page.Body), interval);
    if (fetch.NotBefore)
        keepFetchState(sourceId, fetch);
    sourceNews_[sourceId].ShownFrom = address;
    emit NewsTransferEnded(QString());
    if (!self)
        return;
    PageText = page.Body;
    StillExecuting = false;
    NestedLoop::ProcessEvents();
    if (!self)
        return;
    if (feed) {
        deliverFeed(read, source, sourceNews_[sourceId]);
        // Nothing reads a feed's body after its cycle, and it may be many megabytes.
        if (self)
            PageText.clear();
        return;
    }

    const QByteArray& markers =
        settings_.MonitorAll ? source.PageMarkers : source.SymbolPageMarkers;
    const ScrapeResult result =
        Scrape(page.Body, markers, sourceNews_.value(sourceId).LastNews, page.FinalUrl.toEncoded(),
               PageCharset(page.ContentType, page.Body));
    switch (result.Outcome) {
    case ScrapeOutcome::CorruptMarkers:
        message(tr("%1 registry keys are corrupted.\r\nplease exit and start again. Contact "
                   "ORVENIX if the error continues")
                    .arg(QLatin1String(kProgramName)));
        return;
    case ScrapeOutcome::LayoutChanged:
        deliver(result.Deliveries, source);
        qCDebug(lcNews) << "layout changed after" << result.Deliveries.size() << "deliveries";
        return layoutChanged(source);
    case ScrapeOutcome::Normal:
        deliver(result.Deliveries, source);
        if (result.LastNewsChanged && self)
            sourceNews_[sourceId].LastNews = result.LastNews;
        return;
    }
}

QString frmGetNews::goneText(const NewsSource& source) const
{
    return tr("%1 is gone (410): it is not asked again until you save the settings")
        .arg(DecodeText(source.Name));
}

QString frmGetNews::failureText(const HttpResult& page, PoliteFetch::Verdict verdict,
                                const FetchState& fetch, const NewsSource& source) const
{
    const QString host = page.FinalUrl.host();
    switch (verdict) {
    case PoliteFetch::Verdict::Gone:
        return goneText(source);
    case PoliteFetch::Verdict::Throttled:
        return tr("%1 asks to wait (status %2): next try at %3")
            .arg(host, QString::fromLatin1(page.Status),
                 QLocale().toString(QDateTime::fromSecsSinceEpoch(fetch.NotBefore).time(),
                                    QLocale::ShortFormat));
    case PoliteFetch::Verdict::Failed:
        if (page.Ok)
            return tr("%1 answered with status %2").arg(host, QString::fromLatin1(page.Status));
        return page.ErrorText;
    case PoliteFetch::Verdict::Fresh:
    case PoliteFetch::Verdict::Unchanged:
        break;
    }
    return {};
}

// An own feed that moved for good is asked at its new address from now on; the maker's and
// the built-in sources belong to the source table, which only an update changes.
void frmGetNews::followPermanentRedirect(const HttpResult& page, QByteArray& address,
                                         FetchState& fetch, const QByteArray& id)
{
    const QByteArray moved = page.PermanentUrl.toEncoded();
    const bool own = std::any_of(settings_.OwnFeeds.cbegin(), settings_.OwnFeeds.cend(),
                                 [&id](const NewsSource& feed) { return feed.Id == id; });
    if (!settings_.MonitorAll || !own || moved.isEmpty() || moved == address ||
        (page.PermanentUrl.scheme() != u"http" && page.PermanentUrl.scheme() != u"https"))
        return;
    for (NewsSource& own : settings_.OwnFeeds) {
        if (own.Id == id)
            own.PageUrl = moved;
    }
    for (int slot = 1; slot <= settings_.LastSlot(); ++slot) {
        if (NewsSource* source = settings_.At(slot); source && source->Id == id)
            source->PageUrl = moved;
    }
    try {
        SaveOwnFeeds(settings_);
    } catch (...) {
        qCWarning(lcNews) << "the new address of own feed" << id
                          << "could not be stored; it is kept until the settings are saved";
    }
    qCWarning(lcNews) << "own feed" << id << "moved for good from" << address << "to" << moved
                      << "; its address is now the new one";
    fetch.Address = moved;
    address = moved;
}

void frmGetNews::ResumeGoneSource()
{
    QList<const NewsSource*> sources = settings_.ReadSources();
    sources.append(&settings_.Selected());
    QList<QByteArray> done;
    for (const NewsSource* source : sources) {
        const QByteArray id = source->Id;
        FetchState fetch = loadFetchState(id);
        if (done.contains(id) || !fetch.Gone)
            continue;
        done.append(id);
        fetch.Gone = false;
        keepFetchState(id, fetch);
    }
}

// One of several sources stops alone: it is read no more until the user has seen the dialog.
void frmGetNews::layoutChanged(const NewsSource& source)
{
    if (several_)
        settings_.SelectedSources.removeAll(source.Id);
    QPointer<frmGetNews> self(this);
    message(tr("Web layout has changed for this news Source"));
    if (!self)
        return;
    if (several_)
        emit SourceLayoutChanged(source.Id);
    else
        emit LayoutChanged();
}

void frmGetNews::deliverFeed(const FeedReadResult& feed, const NewsSource& source,
                             SourceNews& place)
{
    const FeedNews news = NewFeedItems(
        feed.items, place.LastNews, place.SeenFor == place.LastNews ? place.SeenIds : FeedIdSet());
    // The strip's ring keeps its newest NewsCacheSize items: older ones of a big cycle would only
    // pass through it.
    const HeadlineWords words = WordsOf(settings_);
    qsizetype first = settings_.NewsCacheSize > 0 ? news.Deliveries.size() : 0;
    for (qsizetype room = settings_.NewsCacheSize; first > 0 && room > 0; --first) {
        if (!words.Hidden(news.Deliveries[first - 1].title))
            --room;
    }
    // The place is kept before the strip takes the items: a nested loop there may start
    // another cycle, which must not deliver them again.
    if (news.LastNewsChanged) {
        place.LastNews = news.LastNews;
        place.SeenIds = news.SeenIds;
        place.SeenFor = place.LastNews;
    }
    QPointer<frmGetNews> self(this);
    for (qsizetype i = first; self && i < news.Deliveries.size(); ++i)
        show(news.Deliveries[i].title, news.Deliveries[i].link, source,
             news.Deliveries[i].description);
    if (self && !several_)
        notifyWatched();
}

void frmGetNews::deliver(const QList<Delivery>& deliveries, const NewsSource& source)
{
    QPointer<frmGetNews> self(this);
    for (qsizetype i = 0; self && i < deliveries.size(); ++i)
        show(deliveries[i].Headline.toUpper(), QString::fromUtf8(deliveries[i].Link), source);
    if (self && !several_)
        notifyWatched();
}

// A first read with many watched headlines raises one notification, not one each.
void frmGetNews::notifyWatched()
{
    const WatchedInCycle watched = std::exchange(watched_, {});
    if (watched.Count > 0)
        emit WatchedHeadline(watched.Headline, watched.Source, watched.Link, watched.Count - 1);
}

const HeadlineWords& frmGetNews::words()
{
    QByteArray from = settings_.Preferences.WatchWords + '\0' + settings_.Preferences.HideWords;
    if (watchesSymbols(settings_))
        from += '\0' + settings_.Selected().Symbols.join('\0');
    if (from != wordsFrom_) {
        words_ = WordsOf(settings_);
        wordsFrom_ = from;
    }
    return words_;
}

// Parsed again only when the stored marks change, not for every headline.
const SourceMarks& frmGetNews::marks()
{
    if (marksFrom_ != settings_.Preferences.SourceMarks) {
        marks_ = ParseSourceMarks(settings_.Preferences.SourceMarks);
        marksFrom_ = settings_.Preferences.SourceMarks;
    }
    return marks_;
}

void frmGetNews::show(const QString& caption, const QString& link, const NewsSource& source,
                      const QString& description)
{
    const HeadlineWords& words = this->words();
    if (words.Hidden(caption))
        return;
    FoundHeadline found{caption,
                        DecodeText(source.Name),
                        source.Id,
                        link,
                        description,
                        words.Watched(caption),
                        QTime::currentTime(),
                        settings_.MakeVisible};
    const SourceMark mark = marks().value(source.Id);
    if (settings_.Preferences.ShowSourceLabels)
        found.Label = mark.Label.isEmpty() ? QString::fromLatin1(source.Id) : mark.Label;
    found.Color = QString::fromLatin1(mark.Color);
    QPointer<frmGetNews> self(this);
    emit HeadlineFound(found);
    if (self && found.Watched && settings_.Preferences.NotifyWatched) {
        if (watched_.Count == 0)
            watched_ = {found.Caption, found.Source, found.Link, 0};
        ++watched_.Count;
    }
}

ByteTransferResult frmGetNews::ByteTransfer(const QByteArray& url)
{
    if (unloaded_)
        return {};
    TransferAborted = false;
    update_.Cancel();
    applyProxy(update_);
    QPointer<frmGetNews> self(this);
    const HttpResult response = update_.Get(url);
    if (!self)
        return {};
    if (!response.Ok || unloaded_) {
        qCDebug(lcNews) << "byte transfer failed:" << response.ErrorText;
        TransferError = true;
        TransferAborted = true;
        return {};
    }
    return {true, response.Body, response.Header, response.Status};
}

frmGetNews::Pass::Pass(frmGetNews& form) : form_(&form)
{
    form.TransferError = false;
    form.ProcessMeAgain = false;
    form.StillExecuting = true;
    form.PageText.clear();
}

frmGetNews::Pass::~Pass()
{
    if (open_)
        End();
}

void frmGetNews::Pass::End()
{
    open_ = false;
    if (form_)
        form_->StillExecuting = false;
}

void frmGetNews::Pass::Keep(const QByteArray& page)
{
    if (form_)
        form_->PageText = page;
    End();
}

void frmGetNews::Pass::Release()
{
    open_ = false;
    if (form_)
        form_->release();
}

bool frmGetNews::CheckSymbols(const QByteArray& Symbol)
{
    return CheckSymbols(settings_.Selected(), Symbol);
}

bool frmGetNews::CheckSymbols(const NewsSource& selected, const QByteArray& Symbol)
{
    // The source may live in settings that a news cycle meanwhile changes.
    const NewsSource source = selected;
    Pass pass(*this);
    if (!IsOnline()) {
        pass.Release();
        return false;
    }

    const QByteArray& pattern = source.SymbolPageUrl;
    const qsizetype slot = pattern.indexOf("##");
    const QByteArray address =
        slot < 0 ? pattern : pattern.left(slot) + Symbol + pattern.mid(slot + 3);
    QPointer<frmGetNews> self(this);
    const ByteTransferResult response = ByteTransfer(address.trimmed());
    if (!self)
        return false;
    if (TransferAborted) {
        pass.Release();
        return false;
    }
    StillExecuting = false;
    NestedLoop::ProcessEvents();
    if (!self || TransferError)
        return false;

    PageText = response.Body;
    if (IsFeedSource(source)) {
        if (!isSuccess(response.Status))
            return false;
        const FeedReadResult feed = ReadFeed(PageText, QUrl(QString::fromLatin1(address)));
        if (!feed.wellFormed || feed.items.isEmpty())
            return false;
    }
    const QByteArray invalid = source.InvalidSymbolText;
    if (invalid.isEmpty())
        return true;
    return !PageText.toUpper().contains(invalid.toUpper());
}

QString frmGetNews::CheckFeed(const QByteArray& address, QList<FeedLink>* offered)
{
    if (unloaded_)
        return tr("The program is closing");
    if (!IsOnline())
        return tr("There is no internet connection, so the feed could not be checked");
    update_.Cancel();
    applyProxy(update_);
    QPointer<frmGetNews> self(this);
    const HttpResult response = update_.Get(address);
    if (!self || unloaded_)
        return tr("The program is closing");
    FeedCheck check = CheckFeedResponse(response);
    if (offered && !check.Offered.isEmpty()) {
        *offered = std::move(check.Offered);
        return tr("This address is a web page that names feeds");
    }
    return check.Problem;
}
