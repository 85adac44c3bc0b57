#include "core/ValueChecks.h"

#include "core/Settings.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kFlagsLength = 50;
const QByteArray kFieldEnd = "@@";
const QByteArray kEntryEnd = "||";
constexpr int kSymbolSlots = 10;

QString Tr(const char* text)
{
    return QCoreApplication::translate("ValueChecks", text);
}

bool AllDigits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields of the packed flags that the program reads as numbers or switches, with the range
// it can use; a field outside it is read as its first-run default. The text fields take any
// characters, and the filler is not read.
struct FlagsField
{
    int Position;
    int Length; // 1: a switch, "0" or "1"; 2: a number of two digits
    int Lowest;
    int Highest;
    const char* Meaning;
};

QString FlagsFieldProblem(const QByteArray& flags, const FlagsField& field)
{
    const QByteArray text = flags.mid(field.Position - 1, field.Length);
    if (AllDigits(text) && text.toInt() >= field.Lowest && text.toInt() <= field.Highest)
        return {};
    const QString shown = QString::fromLatin1(text.toPercentEncoding(" "));
    const QString meaning = Tr(field.Meaning);
    if (field.Length == 1)
        return QCoreApplication::translate("ValueChecks",
                                           "Flags position %1 (%2) holds 0 or 1, not \"%3\"")
            .arg(field.Position)
            .arg(meaning, shown);
    return QCoreApplication::translate(
               "ValueChecks", "Flags positions %1-%2 (%3) holds a number from %4 to %5, not \"%6\"")
        .arg(field.Position)
        .arg(field.Position + field.Length - 1)
        .arg(meaning)
        .arg(field.Lowest, 2, 10, QLatin1Char('0'))
        .arg(field.Highest)
        .arg(shown);
}

bool FlagAt(const QByteArray& flags, const FlagsField& field, bool fallback, QStringList* problems)
{
    if (const QString problem = FlagsFieldProblem(flags, field); !problem.isEmpty()) {
        problems->append(problem);
        return fallback;
    }
    return flags[field.Position - 1] == '1';
}

qint16 NumberAt(const QByteArray& flags, const FlagsField& field, qint16 fallback,
                QStringList* problems)
{
    if (const QString problem = FlagsFieldProblem(flags, field); !problem.isEmpty()) {
        problems->append(problem);
        return fallback;
    }
    return qint16(flags.mid(field.Position - 1, 2).toInt());
}

constexpr FlagsField kRunAtStartup{1, 1, 0, 1, QT_TRANSLATE_NOOP("ValueChecks", "start at log-on")};
constexpr FlagsField kMonitorMinutes{
    2, 2, 1, 99, QT_TRANSLATE_NOOP("ValueChecks", "minutes between news cycles")};
constexpr FlagsField kNewsCacheSize{4, 2, 1, 99,
                                    QT_TRANSLATE_NOOP("ValueChecks", "headlines the strip keeps")};
constexpr FlagsField kTickerVisible{6, 1, 0, 1,
                                    QT_TRANSLATE_NOOP("ValueChecks", "strip shown at start")};
constexpr FlagsField kMakeVisible{7, 1, 0, 1,
                                  QT_TRANSLATE_NOOP("ValueChecks", "strip shown for news")};
constexpr FlagsField kMonitorAll{29, 1, 0, 1,
                                 QT_TRANSLATE_NOOP("ValueChecks", "all news of the source")};
constexpr FlagsField kNewsSourceCount{32, 2, 0, 99,
                                      QT_TRANSLATE_NOOP("ValueChecks", "number of news sources")};

} // namespace

void ReadFlags(Settings& s, const QByteArray& f, QStringList* problems)
{
    s.RunAtStartup = FlagAt(f, kRunAtStartup, true, problems);
    s.MonitorMinutes = NumberAt(f, kMonitorMinutes, 1, problems);
    s.NewsCacheSize = NumberAt(f, kNewsCacheSize, 10, problems);
    s.TickerVisible = FlagAt(f, kTickerVisible, true, problems);
    s.MakeVisible = FlagAt(f, kMakeVisible, true, problems);
    s.DistributionCode = f.mid(8, 10);
    s.InstallationNumberK = f.mid(18, 10);
    s.MonitorAll = FlagAt(f, kMonitorAll, true, problems);
    s.SelectedSourceId = f.mid(29, 2);
    s.NewsSourceCount = NumberAt(f, kNewsSourceCount, 0, problems);
    s.InstallationNumberS = f.mid(33, 10);
}

QStringList FlagsProblems(const QByteArray& flags)
{
    QStringList problems;
    if (flags.size() != kFlagsLength)
        problems.append(
            QCoreApplication::translate("ValueChecks", "Flags holds exactly %1 characters")
                .arg(kFlagsLength));
    Settings scratch;
    ReadFlags(scratch, flags.leftJustified(kFlagsLength, ' ', true), &problems);
    return problems;
}

QString ProxyPortProblem(const QByteArray& port)
{
    if (port.isEmpty() || (AllDigits(port) && port.size() <= 5 && port.toInt() <= 65535))
        return {};
    return QCoreApplication::translate("ValueChecks", "ProxyPort is a port number up to 65535");
}

// Walks the record as ParseNewsSource cuts it, each separator searched for after the last.
QString NewsSourceRecordProblem(const QByteArray& text)
{
    qsizetype from = 0;
    for (int field = 0; field < 9; ++field) {
        const qsizetype end = text.indexOf(kFieldEnd, from);
        if (end < 0)
            return QCoreApplication::translate(
                "ValueChecks", "a news source record has nine fields, each ended by @@");
        from = end + kFieldEnd.size();
    }
    const qsizetype listEnd = text.indexOf(kFieldEnd, from);
    int symbols = 0;
    for (qsizetype cut = text.indexOf(kEntryEnd, from); listEnd >= 0 && cut >= 0 && cut < listEnd;
         cut = text.indexOf(kEntryEnd, cut + kEntryEnd.size()))
        ++symbols;
    if (symbols > kSymbolSlots)
        return QCoreApplication::translate("ValueChecks",
                                           "a news source record has at most %1 symbols")
            .arg(kSymbolSlots);
    return {};
}
