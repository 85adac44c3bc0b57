#include "app/TestHooks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The program's test requests find a shown control by its name and act on it; without
// ZARVANE_TEST_HOOKS=1 they are no requests at all.
TEST(TestHooks, ControlsByNameOnlyWhenAskedFor)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(QStringLiteral("10"), &window);
    box->setAccessibleName(QStringLiteral("News cache"));
    auto* save = new QPushButton(QStringLiteral("&Save"), &window);
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&saves] { ++saves; });
    layout->addWidget(box);
    layout->addWidget(save);
    window.show();

    qunsetenv("ZARVANE_TEST_HOOKS");
    EXPECT_FALSE(TestHooks::Answer("enter News cache=12"));
    EXPECT_EQ(box->text(), "10");

    qputenv("ZARVANE_TEST_HOOKS", "1");
    EXPECT_EQ(TestHooks::Answer("enter News cache=12"), "entered");
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(TestHooks::Answer("press Save"), "pressed");
    // The press comes after the answer, from the event loop.
    EXPECT_EQ(saves, 0);
    QApplication::processEvents();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(TestHooks::Answer("press News cache"), "no button News cache");
    EXPECT_EQ(TestHooks::Answer("enter Save=x"), "no text box Save");
    EXPECT_FALSE(TestHooks::Answer("status"));
    save->hide();
    EXPECT_EQ(TestHooks::Answer("press Save"), "no button Save");
    qunsetenv("ZARVANE_TEST_HOOKS");
}

} // namespace
