#include "ShellFixture.h"
#include "core/HeadlineHistory.h"
#include "shell/frmHistory.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

PastHeadline headline(const char* caption, const char* link, bool watched = false,
                      const char* description = "")
{
    return {QString::fromUtf8(caption),      QStringLiteral("Demo Wire"),
            QString::fromUtf8(link),         QString::fromUtf8(description),
            QDateTime::currentDateTimeUtc(), watched};
}

class HistoryWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        history.Append(headline("FED HOLDS RATES", "https://news.example/fed", true,
                                "Rates held at four percent"));
        history.Append(headline("OIL CLIMBS", "https://news.example/oil"));
        history.Append(headline("BANK NOTICE", "http://bank.example.com@127.0.0.1/login"));
        history.Append(headline("OIL PRICES EASE", "https://news.example/oil2"));
        window.Refresh();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(list, nullptr);
        filter->setFocus();
        ASSERT_TRUE(WaitFor([&] { return filter->hasFocus(); }));
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(3);
        return out;
    }

    QString current() const
    {
        return list->currentItem() ? list->currentItem()->text(3) : QString();
    }

    HeadlineHistory history;
    UrlRecorder recorder;
    frmHistory window{history};
    QLineEdit* filter = window.findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    QTreeWidget* list = window.findChild<QTreeWidget*>(QStringLiteral("lstHeadlines"));
    QLabel* description = window.findChild<QLabel*>(QStringLiteral("lblDescription"));
};

TEST_F(HistoryWindow, ListsNewestFirstWithTheWatchedMarked)
{
    EXPECT_EQ(rows(),
              (QStringList{"OIL PRICES EASE", "BANK NOTICE", "OIL CLIMBS", "FED HOLDS RATES"}));
    const QTreeWidgetItem* fed = list->topLevelItem(3);
    EXPECT_EQ(fed->text(0), QStringLiteral("\u2605"));
    EXPECT_TRUE(fed->font(3).bold());
    EXPECT_EQ(fed->text(2), QStringLiteral("Demo Wire"));
    EXPECT_EQ(fed->toolTip(3), QStringLiteral("Rates held at four percent"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(list->topLevelItem(i)->text(0).isEmpty()) << i;
        EXPECT_FALSE(list->topLevelItem(i)->font(3).bold()) << i;
    }
}

TEST_F(HistoryWindow, TheFilterNarrowsAsYouTypeAndEnterOpens)
{
    QTest::keyClicks(filter, QStringLiteral("oI"));
    EXPECT_EQ(rows(), (QStringList{"OIL PRICES EASE", "OIL CLIMBS"}));
    QTest::keyClicks(filter, QStringLiteral("l c"));
    EXPECT_EQ(rows(), QStringList{"OIL CLIMBS"});
    // Enter in the filter box opens the one headline left.
    QTest::keyClick(filter, Qt::Key_Return);
    ASSERT_EQ(recorder.Opened.size(), 1);
    EXPECT_EQ(recorder.Opened[0].toString(), QStringLiteral("https://news.example/oil"));

    // The description is searched as well; nothing found says so.
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("FOUR PERCENT"));
    EXPECT_EQ(rows(), QStringList{"FED HOLDS RATES"});
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("bonds"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(description->text().contains(QStringLiteral("bonds")));
    QTest::keyClick(filter, Qt::Key_Return);
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_EQ(recorder.Opened.size(), 1);
}

TEST_F(HistoryWindow, ArrowsLeadFromTheFilterIntoTheListAndBack)
{
    QTest::keyClick(filter, Qt::Key_Down);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(current(), QStringLiteral("OIL PRICES EASE"));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("FED HOLDS RATES"));
    // The chosen headline's description and link show under the list.
    EXPECT_EQ(description->text(), QStringLiteral("FED HOLDS RATES\nRates held at four percent\n"
                                                  "https://news.example/fed"));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(recorder.Opened.size(), 1);
    EXPECT_EQ(recorder.Opened[0].toString(), QStringLiteral("https://news.example/fed"));

    // A link with a user name before its host is never opened.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(current(), QStringLiteral("BANK NOTICE"));
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(recorder.Opened.size(), 1);

    // A new headline keeps the chosen row; typing in the list goes on in the filter box.
    history.Append(headline("GOLD STEADY", "https://news.example/gold"));
    window.RefreshSoon();
    history.Append(headline("SILVER FLAT", "https://news.example/silver"));
    window.RefreshSoon();
    ASSERT_TRUE(WaitFor([&] { return rows().size() == 6; })) << rows().join(u'|').toStdString();
    EXPECT_EQ(rows().mid(0, 2), (QStringList{"SILVER FLAT", "GOLD STEADY"}));
    EXPECT_EQ(current(), QStringLiteral("BANK NOTICE"));
    QTest::keyClicks(list, QStringLiteral("gold"));
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_EQ(filter->text(), QStringLiteral("gold"));
    EXPECT_EQ(rows(), QStringList{"GOLD STEADY"});
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(filter->hasFocus());
}

TEST_F(HistoryWindow, ADoubleClickOpensTheLink)
{
    const QRect second = list->visualItemRect(list->topLevelItem(2));
    ASSERT_TRUE(second.isValid());
    // One click chooses, the second of a double click opens, once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(current(), QStringLiteral("OIL CLIMBS"));
    EXPECT_TRUE(recorder.Opened.isEmpty());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(recorder.Opened, QList<QUrl>{QUrl(QStringLiteral("https://news.example/oil"))});
}

} // namespace
