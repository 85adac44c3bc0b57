#include "core/HeadlineHistory.h"

#include "core/Settings.h"
#include "core/StoredValues.h"
#include "platform/ProgramError.h"
#include "registry/cRegistry.h"

#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcHistory, "zarvane.history", QtWarningMsg)

namespace {

// The form's name and version: a text of another form is never half read.
const QByteArray Header = "ZarvaneHistory 1";
constexpr int Fields = 7;

// Base64 keeps the text free of blanks, line ends and "%" (which the store would take for
// variables to expand).
QByteArray encoded(const QString& text)
{
    return text.isEmpty() ? QByteArray("-")
                          : text.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                   QByteArray::OmitTrailingEquals);
}

bool decoded(const QByteArray& field, QString& text)
{
    if (field == "-") {
        text.clear();
        return true;
    }
    const auto result = QByteArray::fromBase64Encoding(
        field, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || !result.decoded.isValidUtf8())
        return false;
    text = QString::fromUtf8(result.decoded);
    return !text.isEmpty();
}

bool number(const QByteArray& field, qint64& value)
{
    bool ok = false;
    value = field.toLongLong(&ok);
    return ok && value >= 0;
}

cRegistry historyKey()
{
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(StoredName(Stored::History));
    return registry;
}

} // namespace

void HeadlineHistory::Append(PastHeadline headline)
{
    headline.Run = run_;
    entries_.removeIf([&](const PastHeadline& h) {
        return h.Caption == headline.Caption && h.Link == headline.Link &&
               h.Source == headline.Source;
    });
    entries_.append(std::move(headline));
    if (entries_.size() > Bound)
        entries_.remove(0, entries_.size() - Bound);
    changed_ = true;
}

const PastHeadline& HeadlineHistory::at(qsizetype index) const
{
    return entries_[entries_.size() - 1 - index];
}

QList<qsizetype> HeadlineHistory::Matching(const QString& filter) const
{
    const QString wanted = filter.simplified();
    QList<qsizetype> found;
    for (qsizetype i = 0; i < size(); ++i) {
        const PastHeadline& h = at(i);
        if (wanted.isEmpty() || h.Caption.contains(wanted, Qt::CaseInsensitive) ||
            h.Description.contains(wanted, Qt::CaseInsensitive) ||
            h.Source.contains(wanted, Qt::CaseInsensitive))
            found.append(i);
    }
    return found;
}

QByteArray HeadlineHistory::ToText() const
{
    QByteArray text = Header + ' ' + QByteArray::number(run_) + '\n';
    for (const PastHeadline& h : entries_) {
        const QList<QByteArray> fields = {
            QByteArray::number(h.Run), QByteArray::number(h.Arrived.toMSecsSinceEpoch()),
            h.Watched ? "1" : "0",     encoded(h.Caption),
            encoded(h.Source),         encoded(h.Link),
            encoded(h.Description)};
        text += fields.join(' ') + '\n';
    }
    return text;
}

HeadlineHistory HeadlineHistory::FromText(const QByteArray& text, QString* problem)
{
    HeadlineHistory history;
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return HeadlineHistory();
    };
    if (problem)
        problem->clear();
    if (text.isEmpty())
        return history;
    QList<QByteArray> lines = text.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    const QList<QByteArray> header = lines[0].split(' ');
    qint64 stored = 0;
    if (header.size() != 3 || header[0] + ' ' + header[1] != Header || !number(header[2], stored) ||
        stored < 1 || stored >= std::numeric_limits<int>::max())
        return fail(QStringLiteral("not a history of this program's form"));
    history.run_ = int(stored) + 1;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> fields = lines[n].split(' ');
        PastHeadline h;
        qint64 run = 0, ms = 0;
        if (fields.size() != Fields || !number(fields[0], run) || !number(fields[1], ms) ||
            (fields[2] != "0" && fields[2] != "1") || !decoded(fields[3], h.Caption) ||
            h.Caption.isEmpty() || !decoded(fields[4], h.Source) || !decoded(fields[5], h.Link) ||
            !decoded(fields[6], h.Description))
            return fail(QStringLiteral("damaged at line %1").arg(n + 1));
        if (run != stored)
            continue;
        h.Run = int(run);
        h.Arrived = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        h.Watched = fields[2] == "1";
        history.entries_.append(std::move(h));
    }
    if (history.entries_.size() > Bound)
        history.entries_.remove(0, history.entries_.size() - Bound);
    return history;
}

void HeadlineHistory::Load()
{
    QString problem;
    QByteArray text;
    try {
        text = historyKey().Value();
    } catch (const ProgramError& error) {
        problem = error.Description;
    }
    if (problem.isEmpty())
        *this = FromText(text, &problem);
    if (!problem.isEmpty()) {
        qCWarning(lcHistory).noquote() << "the stored history is not used:" << problem;
        *this = HeadlineHistory();
    }
}

void HeadlineHistory::Save()
{
    if (!changed_)
        return;
    changed_ = false;
    try {
        historyKey().setValue(ToText());
    } catch (const ProgramError& error) {
        // The store's message quotes the value: the history's size of it says nothing more.
        qCWarning(lcHistory) << "the history was not saved; error" << error.Number;
    }
}
