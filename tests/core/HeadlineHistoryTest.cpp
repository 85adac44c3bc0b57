#include "core/HeadlineHistory.h"

#include "common/TempConfig.h"
#include "core/Settings.h"
#include "core/StoredValues.h"
#include "registry/cRegistry.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

PastHeadline headline(const QString& caption, const QString& description = {},
                      const QString& source = QStringLiteral("Demo Wire"))
{
    return {caption,
            source,
            QStringLiteral("https://news.example/") + caption.left(8),
            description,
            QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC),
            caption.contains(u'!')};
}

QStringList captions(const HeadlineHistory& history, const QList<qsizetype>& indexes)
{
    QStringList out;
    for (qsizetype i : indexes)
        out << history.at(i).Caption;
    return out;
}

TEST(HeadlineHistory, KeepsTheNewestFiveHundredNewestFirst)
{
    HeadlineHistory history;
    for (int i = 1; i <= HeadlineHistory::Bound + 1; ++i)
        history.Append(headline(QStringLiteral("H%1").arg(i)));
    ASSERT_EQ(history.size(), HeadlineHistory::Bound);
    EXPECT_EQ(history.at(0).Caption, QStringLiteral("H501"));
    EXPECT_EQ(history.at(HeadlineHistory::Bound - 1).Caption, QStringLiteral("H2"));

    // A headline that comes again (a feed read from its start after a restart) is listed once,
    // at its last arrival; the same words from another source or with another link are another.
    PastHeadline again = headline("H300", "now with a description");
    history.Append(again);
    history.Append(headline("H301", {}, QStringLiteral("Other Wire")));
    PastHeadline moved = headline("H302");
    moved.Link += QStringLiteral("/moved");
    history.Append(moved);
    ASSERT_EQ(history.size(), HeadlineHistory::Bound);
    EXPECT_EQ(history.at(2).Caption, QStringLiteral("H300"));
    EXPECT_EQ(history.at(2).Description, QStringLiteral("now with a description"));
    EXPECT_EQ(history.Matching(QStringLiteral("H300")).size(), 1);
    EXPECT_EQ(history.Matching(QStringLiteral("H301")).size(), 2);
    EXPECT_EQ(history.Matching(QStringLiteral("H302")).size(), 2);
    EXPECT_EQ(history.at(HeadlineHistory::Bound - 1).Caption, QStringLiteral("H4"));
}

TEST(HeadlineHistory, TheFilterFindsAnyPartInAnyCase)
{
    HeadlineHistory history;
    history.Append(headline("FED HOLDS RATES", "Rates held at 4% for now"));
    history.Append(headline("ÖL STEIGT", "", "Börse Zürich"));
    history.Append(headline("ECB CUTS", "A surprise move", "Central Banks"));
    const struct
    {
        const char* filter;
        QStringList found;
    } cases[] = {
        {"", {"ECB CUTS", "ÖL STEIGT", "FED HOLDS RATES"}},
        {"   ", {"ECB CUTS", "ÖL STEIGT", "FED HOLDS RATES"}},
        {"rates", {"FED HOLDS RATES"}},
        {"held at 4%", {"FED HOLDS RATES"}}, // the description
        {"ZÜRICH", {"ÖL STEIGT"}},           // the source, any case beyond ASCII
        {"öl", {"ÖL STEIGT"}},
        {"  ecb   cuts ", {"ECB CUTS"}},                     // blanks as typed
        {"e", {"ECB CUTS", "ÖL STEIGT", "FED HOLDS RATES"}}, // anywhere, not only at the start
        {"bonds", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(captions(history, history.Matching(QString::fromUtf8(c.filter))), c.found)
            << c.filter;
}

TEST(HeadlineHistory, TheStoredTextKeepsThisRunAndThePrevious)
{
    HeadlineHistory first;
    first.Append(headline("OLD"));
    const HeadlineHistory second = [&] {
        HeadlineHistory h = HeadlineHistory::FromText(first.ToText());
        h.Append(headline("NEW!", "Line one\nline two \t with blanks, 100% and %HOME% €"));
        return h;
    }();
    QString problem;
    const HeadlineHistory third = HeadlineHistory::FromText(second.ToText(), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The first run's headline is two runs back: only the second's comes.
    ASSERT_EQ(third.size(), 1);
    PastHeadline expected =
        headline("NEW!", "Line one\nline two \t with blanks, 100% and %HOME% €");
    expected.Run = 2;
    EXPECT_EQ(third.at(0), expected);
    EXPECT_TRUE(third.at(0).Watched);
    EXPECT_EQ(HeadlineHistory::FromText(first.ToText()).size(), 1);
}

TEST(HeadlineHistory, ADamagedOrForeignTextGivesAnEmptyHistory)
{
    HeadlineHistory good;
    good.Append(headline("A"));
    const QByteArray text = good.ToText();
    const QByteArray line = text.split('\n')[1];
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"another version", QByteArray(text).replace("ZarvaneHistory 1", "ZarvaneHistory 2")},
        {"another form", "[{\"caption\": \"A\"}]"},
        {"no run", "ZarvaneHistory 1\n"},
        {"a run of 0", "ZarvaneHistory 1 0\n"},
        {"a field short", "ZarvaneHistory 1 1\n" + line.left(line.lastIndexOf(' ')) + '\n'},
        {"a field more", "ZarvaneHistory 1 1\n" + line + " -\n"},
        {"bad time", "ZarvaneHistory 1 1\n" + QByteArray(line).replace(" 1767225600123 ", " x ")},
        {"bad mark", "ZarvaneHistory 1 1\n" + QByteArray(line).replace(" 0 ", " 2 ")},
        {"not base64", text + "1 0 0 ?? - - -\n"},
        {"not UTF-8", text + "1 0 0 " +
                          QByteArray("\xFF\xFE").toBase64(QByteArray::Base64UrlEncoding) +
                          " - - -\n"},
        {"no caption", text + "1 0 0 - - - -\n"},
        {"a blank line", text + "\n" + line + "\n"},
        {"binary", QByteArray("\x00\x01\x02ZarvaneHistory", 17)},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_EQ(HeadlineHistory::FromText(c.text, &problem).size(), 0) << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
    QString problem;
    EXPECT_EQ(HeadlineHistory::FromText({}, &problem).size(), 0);
    EXPECT_TRUE(problem.isEmpty()) << "no history yet is no damage";
}

// The captions a history loaded from the store holds, newest first.
QStringList storedCaptions()
{
    HeadlineHistory stored;
    stored.Load();
    return captions(stored, stored.Matching({}));
}

QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

TEST(HeadlineHistory, TheStoreKeepsItAndADamagedValueIsLogged)
{
    TempConfig config;
    HeadlineHistory history;
    history.Load();
    EXPECT_EQ(history.size(), 0);
    history.Append(headline("KEPT"));
    history.Save();
    EXPECT_EQ(storedCaptions(), QStringList{"KEPT"});

    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(StoredName(Stored::History));
    registry.setValue("ZarvaneHistory 1 1\n1 2 3\n");
    // Nothing came since the last save: the value is not written again.
    history.Save();
    EXPECT_EQ(registry.Value(), "ZarvaneHistory 1 1\n1 2 3\n");

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    HeadlineHistory damaged;
    damaged.Load();
    qInstallMessageHandler(previous);
    EXPECT_EQ(damaged.size(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("damaged at line 2")))
        << warnings[0].toStdString();
    // The next save puts a good history in its place.
    damaged.Append(headline("FRESH"));
    damaged.Save();
    EXPECT_EQ(storedCaptions(), QStringList{"FRESH"});
}

} // namespace
