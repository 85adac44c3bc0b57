#include "app/StripDelivery.h"

#include "core/HeadlineHistory.h"
#include "news/HeadlineToolTip.h"
#include "news/frmGetNews.h"
#include "ticker/Colors.h"
#include "ticker/Ticker.h"

#include <QCoreApplication>
#include <QLocale>

void ShowHeadline(Ticker& ticker, const FoundHeadline& headline, const std::function<void()>& show)
{
    if (headline.MakeVisible) {
        ticker.StartText();
        show();
    }
    // The strip must not show the new item half placed.
    ticker.setUpdatesEnabled(false);
    const QString label =
        headline.Label.isEmpty() ? QString() : headline.Label + QStringLiteral(": ");
    ticker.setCaption(label + headline.Caption);
    const QColor color(headline.Color);
    if (!label.isEmpty() || color.isValid())
        ticker.MarkSource(int(label.size()), color.isValid() ? FromQColor(color) : -1);
    ticker.setUpdatesEnabled(true);
    ticker.SetTag(headline.Link);
    ticker.SetItemToolTip(
        HeadlineToolTip(headline.Caption, headline.Source,
                        QLocale().toString(headline.Arrived, QLocale::ShortFormat), headline.Link,
                        headline.Description));
    if (headline.Watched)
        ticker.MarkWatched();
}

void RememberHeadline(HeadlineHistory& history, const FoundHeadline& headline)
{
    history.Append({headline.Caption, headline.Source, headline.Link, headline.Description,
                    QDateTime::currentDateTimeUtc(), headline.Watched});
}

void StartStripOver(Ticker& ticker, std::optional<qint16> cache)
{
    if (cache)
        ticker.setCache(*cache);
    ticker.ResetText();
    ticker.setCaption(QCoreApplication::translate("frmMain", "Downloading from internet"));
}
