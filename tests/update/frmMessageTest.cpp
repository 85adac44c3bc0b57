#include "update/frmMessage.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(frmMessage, PlainNonModalWindowWithAReadOnlyGreyText)
{
    QPointer<frmMessage> window = new frmMessage;
    window->SetMessage("line one\nline two");
    window->show();
    EXPECT_FALSE(window->isModal());
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window->windowTitle(), "Zarvane");
    EXPECT_TRUE(window->txtMessage()->isReadOnly());
    EXPECT_EQ(window->txtMessage()->palette().color(QPalette::Base), QColor(0xE0E0E0));
    EXPECT_EQ(window->txtMessage()->toPlainText(), "line one\nline two");
    EXPECT_EQ(window->cmdClose()->text(), "&Close");
    for (QWidget* w :
         std::initializer_list<QWidget*>{window, window->txtMessage(), window->cmdClose()}) {
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(seen, nullptr);
        EXPECT_FALSE(seen->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(seen->text(QAccessible::Description).isEmpty())
            << w->metaObject()->className();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name),
              "Message from Zarvane");

    window->cmdClose()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST(frmMessage, AMegabyteWordIsCutWithANoteAndBreaksAnywhere)
{
    QPointer<frmMessage> window = new frmMessage;
    window->SetMessage(QString(1024 * 1024, QLatin1Char('x')));
    window->show();
    QCoreApplication::processEvents();
    QString shown = window->txtMessage()->toPlainText();
    const QString note =
        QStringLiteral("\n\n[The message goes on for %1 more characters that are not shown.]")
            .arg(1024 * 1024 - frmMessage::kShownCharacters);
    ASSERT_TRUE(shown.endsWith(note)) << shown.right(200).toStdString();
    shown.chop(note.size());
    EXPECT_EQ(shown.count(QLatin1Char('x')), frmMessage::kShownCharacters);
    // The word breaks at the width of the window, nowhere else.
    EXPECT_EQ(shown.remove(QChar(0x200B)), QString(frmMessage::kShownCharacters, QLatin1Char('x')));
    EXPECT_EQ(window->txtMessage()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    delete window;

    const struct
    {
        QString message;
        QString shown;
    } cases[] = {
        {"a link https://news.example/" + QString(200, 'p') + " stays whole",
         "a link https://news.example/" + QString(200, 'p') + " stays whole"},
        {QString(frmMessage::kShownCharacters, ' '), QString(frmMessage::kShownCharacters, ' ')},
        // A character outside the first plane is never cut in two.
        {QString(frmMessage::kShownCharacters - 1, ' ') + QString::fromUcs4(U"\U0001F4C8 more"),
         QString(frmMessage::kShownCharacters - 1, ' ') +
             "\n\n[The message goes on for 7 more characters that are not shown.]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmMessage::Shown(c.message), c.shown);
}

} // namespace
