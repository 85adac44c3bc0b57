#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A headline that reached the strip, as the history keeps it.
struct PastHeadline
{
    QString Caption;
    QString Source; // the source's name as shown
    QString Link;
    QString Description;
    QDateTime Arrived; // UTC, to the millisecond
    bool Watched = false;
    int Run = 0; // which start of the program saw it

    bool operator==(const PastHeadline&) const = default;
};

// The headlines of this run and the previous one, the newest Bound of them, kept in the store
// beside the settings ("History"). The stored text is read once at the start; a text that is
// damaged or of another form gives an empty history and a line in the log.
class HeadlineHistory
{
  public:
    static constexpr qsizetype Bound = 500;

    // Adds the newest headline; the oldest goes beyond Bound. The same headline of the same
    // source and link seen before (a feed read again from its start) keeps only its last arrival.
    void Append(PastHeadline headline);
    qsizetype size() const { return entries_.size(); }
    // 0 is the newest.
    const PastHeadline& at(qsizetype index) const;
    // The indexes (newest first) of the headlines whose caption, description or source holds
    // filter, in any letter case; all of them for a blank filter.
    QList<qsizetype> Matching(const QString& filter) const;

    // The stored text, and the history it gives: the previous run's headlines only, this run's
    // number one above. A text that does not read gives an empty history, problem saying why.
    QByteArray ToText() const;
    static HeadlineHistory FromText(const QByteArray& text, QString* problem = nullptr);

    // From and to the store; Save writes only when something came since the last load or save.
    // A store that refuses the write is told in the log: the history is no setting worth a box.
    void Load();
    void Save();

  private:
    QList<PastHeadline> entries_; // oldest first
    int run_ = 1;
    bool changed_ = false;
};
