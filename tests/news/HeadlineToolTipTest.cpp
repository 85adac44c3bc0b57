/*
 * Checks the plain text that HeadlineToolTip puts together for one headline. The headline comes
 * first, then the description broken into short lines, then the source with the time of arrival. A
 * link whose address hides its host behind a user name adds a warning as the last line.
 */
#include "news/HeadlineToolTip.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The tags in the headline come out as they went in, neither removed nor escaped.
TEST(HeadlineToolTip, TheWholeTextItsSourceAndArrival)
{
    EXPECT_EQ(HeadlineToolTip(QStringLiteral("A <b>LONG</b> HEADLINE"), QStringLiteral("Demo Wire"),
                              QStringLiteral("09:41")),
              QStringLiteral("A <b>LONG</b> HEADLINE\nDemo Wire, arrived 09:41"));
    // An @ in the path is harmless and adds nothing. In the next address it stands before the
    // host, so bank.example.com is only the user name and the warning names 127.0.0.1.
    EXPECT_EQ(HeadlineToolTip("UP", "Wire", "09:41", "https://news.example/a@b"),
              "UP\nWire, arrived 09:41");
    EXPECT_EQ(HeadlineToolTip("UP", "Wire", "09:41", "http://bank.example.com@127.0.0.1/login"),
              "UP\nWire, arrived 09:41\nThe link leads to 127.0.0.1 and is not opened: its address "
              "puts a user name before the host");
}

TEST(HeadlineToolTip, TheDescriptionUnderTheHeadlineInShortLines)
{
    const QString word = QStringLiteral("abcdefghi"); // nine characters: seven fill a line of 69
    const QString description = QStringList(12, word).join(u' ');
    const QString tip =
        HeadlineToolTip("UP", "Wire", "09:41", "https://news.example/", description);
    // Seven words and six blanks make 63 + 6 = 69 characters; an eighth would make 79, so twelve
    // words break into seven and five.
    const QString line = QStringList(7, word).join(u' ');
    EXPECT_EQ(tip,
              "UP\n" + line + u'\n' + QStringList(5, word).join(u' ') + "\nWire, arrived 09:41");
    // A word longer than a line stays whole on a line of its own.
    const QString longWord(ToolTipLine + 5, u'x');
    // The "a" before the long word is not joined to it, and the "b" after it starts a new line.
    EXPECT_EQ(HeadlineToolTip("UP", "Wire", "09:41", {}, "a " + longWord + " b"),
              "UP\na\n" + longWord + "\nb\nWire, arrived 09:41");
}

} // namespace
