#include "shell/PopupMenu.h"

#include "ShellFixture.h"
#include "core/Closing.h"
#include "platform/MessageBox.h"
#include "platform/NestedLoop.h"
#include "shell/DockLayout.h"
#include "shell/frmSplash.h"
#include "shell/frmTicker.h"
#include "ticker/Ticker.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList Captions(const QList<PopupMenuEntry>& entries)
{
    QStringList captions;
    for (const PopupMenuEntry& e : entries)
        captions.append(e.Separator ? QStringLiteral("-") : e.Caption);
    return captions;
}

TEST(PopupMenuEntries, HiddenWindowOffersTenEntriesStartingWithShow)
{
    const QList<PopupMenuEntry> entries = PopupMenuEntries({false, true, 1, DockTop});
    EXPECT_EQ(Captions(entries),
              (QStringList{"Sh&ow ticker", "-", "Rece&nt headlines...", "&Contact us", "-",
                           "Se&ttings ..", "-", "H&elp ..", "&About ..", "&Exit"}));
    QList<int> ids;
    for (const PopupMenuEntry& e : entries)
        ids.append(e.Id);
    EXPECT_EQ(ids, (QList<int>{111, 112, 120, 115, 113, 106, 114, 108, 101, 103}));
    for (const PopupMenuEntry& e : entries)
        EXPECT_FALSE(e.Default) << e.Caption.toStdString();
}

TEST(PopupMenuEntries, CaptionsFollowTheState)
{
    const struct
    {
        PopupMenuState state;
        QStringList firstThree;
    } cases[] = {
        {{true, true, 0, DockBottom},
         {"&Pause Ticker", "Scroll ticker to &Right", "Dock ticker at &Top"}},
        {{true, false, 1, DockTop},
         {"&Start Ticker", "Scroll ticker to &Left", "Dock ticker at &Bottom"}},
        {{true, false, 0, DockFloating},
         {"&Start Ticker", "Scroll ticker to &Right", "Dock ticker at &Bottom"}},
    };
    for (const auto& c : cases) {
        const QList<PopupMenuEntry> entries = PopupMenuEntries(c.state);
        ASSERT_EQ(entries.size(), 13);
        EXPECT_EQ(Captions(entries).mid(0, 3), c.firstThree);
        EXPECT_EQ(entries[3].Caption, QStringLiteral("&Hide ticker"));
        EXPECT_TRUE(entries[0].Default);
        EXPECT_EQ(entries[0].Id, 104);
        EXPECT_EQ(entries[1].Id, 119);
        EXPECT_EQ(entries[2].Id, 110);
    }
}

class PopupCommands : public ::testing::Test
{
  protected:
    void SetUp() override { ticker = std::make_unique<frmTicker>(settings); }
    void TearDown() override
    {
        setClosing(true);
        ticker.reset();
        setClosing(false);
    }

    Settings settings;
    std::unique_ptr<frmTicker> ticker;
};

TEST_F(PopupCommands, StartStopAndDirectionToggle)
{
    Ticker& t = ticker->Ticker1();
    t.StopText();
    RunPopupCommand(*ticker, CmdStartStop);
    EXPECT_TRUE(t.Moving());
    RunPopupCommand(*ticker, CmdStartStop);
    EXPECT_FALSE(t.Moving());

    t.setDirection(0);
    RunPopupCommand(*ticker, CmdDirection);
    EXPECT_EQ(t.Direction(), 1);
    RunPopupCommand(*ticker, CmdDirection);
    EXPECT_EQ(t.Direction(), 0);
}

TEST_F(PopupCommands, DockTogglesAndAFloatingWindowDocksAtTheBottom)
{
    ASSERT_EQ(ticker->DockEdge(), DockBottom);
    RunPopupCommand(*ticker, CmdDock);
    EXPECT_EQ(ticker->DockEdge(), DockTop);
    RunPopupCommand(*ticker, CmdDock);
    EXPECT_EQ(ticker->DockEdge(), DockBottom);
    ticker->setDockEdge(DockFloating);
    RunPopupCommand(*ticker, CmdDock);
    EXPECT_EQ(ticker->DockEdge(), DockBottom);
    EXPECT_TRUE(ticker->isVisible());
}

TEST_F(PopupCommands, ShowRestartsScrollingAndHideStopsIt)
{
    ticker->ShowTicker();
    ASSERT_TRUE(ticker->isVisible());
    RunPopupCommand(*ticker, CmdShowHide);
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_FALSE(ticker->Ticker1().Moving());
    RunPopupCommand(*ticker, CmdShowHide);
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_TRUE(ticker->Ticker1().Moving());
}

TEST_F(PopupCommands, ContactOpensOneEncodedMailAddress)
{
    UrlRecorder recorder;
    settings.ContactEmail = "help@zarvane.example?bcc=x@evil.example";
    RunPopupCommand(*ticker, CmdContact);
    ASSERT_EQ(recorder.Opened.size(), 1);
    EXPECT_EQ(recorder.Opened[0].toEncoded(),
              QByteArray("mailto:help@zarvane.example%3Fbcc%3Dx@evil.example?subject=Zarvane"));
}

TEST_F(PopupCommands, UpwardCommandsAreSignals)
{
    QSignalSpy exit(ticker.get(), &frmTicker::ExitRequested);
    QSignalSpy settingsAsked(ticker.get(), &frmTicker::SettingsRequested);
    RunPopupCommand(*ticker, CmdSettings);
    EXPECT_EQ(settingsAsked.count(), 1);
    EXPECT_EQ(exit.count(), 0);
    RunPopupCommand(*ticker, CmdExit);
    EXPECT_EQ(exit.count(), 1);
    // Ids outside the menu, separators and a dismissed menu do nothing.
    const bool visible = ticker->isVisible();
    for (int id : {0, 102, 112, 113, 114, 120, -1})
        RunPopupCommand(*ticker, id);
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(settingsAsked.count(), 1);
    EXPECT_EQ(ticker->isVisible(), visible);
}

TEST_F(PopupCommands, AboutShowsTheSplashOnce)
{
    RunPopupCommand(*ticker, CmdAbout);
    frmSplash* first = frmSplash::Display();
    RunPopupCommand(*ticker, CmdAbout);
    EXPECT_EQ(frmSplash::Display(), first);
    ASSERT_TRUE(first->isVisible());
    first->close();
}

// Runs `inspect` on the open popup menu once it is up.
void WhenMenuOpens(std::function<void(QMenu*)> inspect)
{
    QTimer::singleShot(0, [inspect] {
        WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        inspect(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    });
}

TEST_F(PopupCommands, TheShownMenuMatchesTheStateAndEscapeDoesNothing)
{
    ticker->ShowTicker();
    ticker->Ticker1().StopText();
    QStringList shown;
    QString bold;
    WhenMenuOpens([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            shown.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        if (menu->defaultAction())
            bold = menu->defaultAction()->text();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    ShowPopupMenu(*ticker, ticker.get());
    EXPECT_EQ(shown, Captions(PopupMenuEntries({true, false, 0, DockBottom})));
    EXPECT_EQ(bold, QStringLiteral("&Start Ticker"));
    EXPECT_FALSE(ticker->Ticker1().Moving());
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_EQ(ticker->DockEdge(), DockBottom);
}

TEST_F(PopupCommands, TheChosenItemRunsItsCommand)
{
    ticker->ShowTicker();
    WhenMenuOpens([](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("&Hide ticker"))
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ShowPopupMenu(*ticker, ticker.get());
    EXPECT_FALSE(ticker->isVisible());
}

} // namespace

namespace {

TEST_F(PopupCommands, AWindowThatGoesAwayWhileTheMenuIsOpenTakesNoCommand)
{
    ticker->ShowTicker();
    frmTicker& form = *ticker;
    WhenMenuOpens([this](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        setClosing(true);
        ticker.reset(); // the program ends while the menu is open
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("&Hide ticker"))
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ShowPopupMenu(form, nullptr);
    EXPECT_EQ(ticker, nullptr);
}

// The shutdown asked for while the menu is open closes the menu, and releases the windows only
// after the menu's handler has returned.
TEST_F(PopupCommands, AShutdownDuringTheMenuClosesItAndWaitsForTheHandler)
{
    ticker->ShowTicker();
    WhenMenuOpens([this](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        NestedLoop::RunOutside([this] { ticker.reset(); });
    });
    ShowPopupMenu(*ticker, ticker.get());
    ASSERT_NE(ticker, nullptr) << "released while the menu's handler still ran";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(WaitFor([this] { return ticker == nullptr; }));
}

} // namespace
