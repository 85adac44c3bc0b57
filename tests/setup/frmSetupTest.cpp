#include "setup/frmSetup.h"
#include "setup/PreferencesDialog.h"

#include "app/PreviewStrip.h"
#include "app/StripDelivery.h"
#include "core/CommonRoutines.h"
#include "core/Opml.h"
#include "core/OwnFeeds.h"
#include "core/Settings.h"
#include "help/ContextHelp.h"
#include "help/HTMLHelp.h"
#include "help/PopupTexts.h"
#include "news/frmGetNews.h"
#include "platform/MessageBox.h"
#include "setup/frmAddFeed.h"
#include "ticker/Colors.h"
#include "ticker/Ticker.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/SampleSource.h"
#include "common/TestHttpServer.h"
#include "core/Closing.h"
#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <deque>
#include <thread>

// Readable failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The store and the start entry live under a private configuration folder for the whole run.
class PrivateConfig : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        qputenv("ZARVANE_HELP_DIR", ZARVANE_SOURCE_DIR "/resources/help");
    }

  private:
    QTemporaryDir dir_;
};
const auto* const privateConfig = ::testing::AddGlobalTestEnvironment(new PrivateConfig);

QStringList Items(const Ticker& ticker)
{
    QStringList texts;
    for (qint16 slot = 1; slot <= ticker.Cache(); ++slot) {
        if (ticker.Engine().SlotItem(slot).Exists)
            texts << ticker.Engine().SlotItem(slot).Text;
    }
    return texts;
}

// A dialog on three sources (the middle one without a symbol page), a real ticker and retrieval
// form; message boxes are answered from a queue and written to a log.
class frmSetupTest : public ::testing::Test
{
  protected:
    std::optional<ScopedConnectionTestForTesting> connGuard_;
    std::optional<ScopedMessageBoxForTesting> boxGuard_;

    frmSetupTest()
    {
        SetSampleTable(settings,
                       {SampleSource("01", "Alpha", "http://127.0.0.1:9/?s=##,", {"IBM", "", "T"}),
                        SampleSource("02", "Beta", ""),
                        SampleSource("03", "G\xe4mma", "http://127.0.0.1:9/?s=##,")});
        settings.MonitorMinutes = 5;
        settings.NewsCacheSize = 25;
        settings.TickerVisible = false;
        settings.MonitorAll = false;
        settings.UseProxy = false;
        settings.ProxyAddress = "proxy.local";
        settings.ProxyPort = "3128";
        settings.RunAtStartup = false;
        connGuard_.emplace([] { return true; });
        // One seam for every box: the dialog's own questions, the help class's warnings and
        // what ShowError reports.
        boxGuard_.emplace([this](const MessageBoxRequest& request) {
            if (request.title == QStringLiteral("HTML Help Class")) {
                helpMessages << request.text;
                return QMessageBox::Ok;
            }
            if (!request.parent) {
                errors << request.text;
                return QMessageBox::Ok;
            }
            messages << request.text;
            if (answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    ~frmSetupTest() override
    {
        connGuard_.reset();
        boxGuard_.reset();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        HTMLHelp::SetPopupFunction(nullptr);
    }

    frmSetup& dialog()
    {
        if (!dialog_) {
            dialog_ = std::make_unique<frmSetup>(
                settings,
                SetupRequests{[this](const NewsSource& source, const QByteArray& symbol) {
                                  return getNews.CheckSymbols(source, symbol);
                              },
                              [this](const QByteArray& address, QList<FeedLink>* offered) {
                                  return getNews.CheckFeed(address, offered);
                              },
                              [this] {
                                  return std::make_unique<PreviewStrip>(StoredLook{
                                      {0x0000C000, 0x0000C0C0, 0, 0x0000C0C0}, ticker.Font(), 15});
                              }});
            // As the program answers a restart.
            QObject::connect(
                dialog_.get(), &frmSetup::NewsRestartRequested,
                [this](std::optional<qint16> cache) { StartStripOver(ticker, cache); });
        }
        return *dialog_;
    }

    void showActive()
    {
        dialog().show();
        dialog().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
    }

    Settings settings;
    Ticker ticker;
    frmGetNews getNews{settings};
    QStringList messages;
    QStringList errors; // what ShowError reported
    QStringList helpMessages;
    std::deque<QMessageBox::StandardButton> answers;

  private:
    std::unique_ptr<frmSetup> dialog_;
};

TEST_F(frmSetupTest, TitleCaptionsAndTabOrder)
{
    frmSetup& d = dialog();
    EXPECT_EQ(d.windowTitle(), "Zarvane Setttings");
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.frmInfo->title(), "News Source");
    EXPECT_EQ(d.frmFramework->title(), "Monitor framework");
    EXPECT_EQ(d.optSymbols->text(), "Monitor the following symbols only");
    EXPECT_EQ(d.chkStartup->toolTip(),
              "The program will start unatended when you boot your computer");
    EXPECT_EQ(d.frmProxy->title(), "Proxy server");

    QList<QWidget*> expected{d.chkStartup,  d.txtMonitorTime,  d.txtNewsCacheSize,
                             d.optVisible,  d.opHidden,        d.chkMakeVisible,
                             d.chkUseProxy, d.txtProxyAddress, d.txtProxyPort};
    for (QRadioButton* b : d.optNews)
        expected << b;
    expected << d.optMonitorAll << d.optSymbols;
    for (QLineEdit* box : d.txtSymbol)
        expected << box;
    expected << d.cmdSave << d.cmdCancel << d.cmdHelp << d.cmdExit;
    QList<QWidget*> chain{d.chkStartup};
    for (QWidget* w = d.chkStartup->nextInFocusChain();
         chain.size() < expected.size() && w != d.chkStartup; w = w->nextInFocusChain()) {
        if (expected.contains(w))
            chain << w;
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(frmSetupTest, FillsEveryControlFromTheSettings)
{
    frmSetup& d = dialog();
    showActive();
    ASSERT_EQ(d.optNews.size(), 3);
    EXPECT_EQ(d.optNews[0]->text(), "Alpha");
    EXPECT_EQ(d.optNews[1]->text(), "Beta");
    EXPECT_EQ(d.optNews[2]->text(), QString::fromLatin1("G\xe4mma")); // not UTF-8
    // Each button has its row, under the one before, with its tick on its left.
    const auto at = [&d](QWidget* w) { return w->mapTo(&d, QPoint()); };
    for (int i = 1; i < d.optNews.size(); ++i) {
        EXPECT_EQ(at(d.optNews[i]).x(), at(d.optNews[0]).x());
        EXPECT_GT(at(d.optNews[i]).y(), at(d.optNews[i - 1]).y() + d.optNews[i - 1]->height() - 1);
        EXPECT_LT(at(d.chkNews[i]).x(), at(d.optNews[i]).x());
    }
    EXPECT_TRUE(d.optNews[0]->isChecked());
    EXPECT_EQ(d.SelectedOption, 0);
    EXPECT_TRUE(d.frmFramework->isVisible());
    EXPECT_TRUE(d.optSymbols->isChecked());
    EXPECT_TRUE(d.frmSymbols->isVisible());
    EXPECT_EQ(d.txtSymbol[0]->text(), "IBM");
    EXPECT_EQ(d.txtSymbol[1]->text(), "");
    EXPECT_EQ(d.txtSymbol[2]->text(), "T");
    EXPECT_FALSE(d.chkStartup->isChecked());
    EXPECT_EQ(d.txtMonitorTime->text(), "5");
    EXPECT_EQ(d.txtNewsCacheSize->text(), "25");
    EXPECT_TRUE(d.opHidden->isChecked());
    EXPECT_TRUE(d.chkMakeVisible->isChecked());
    EXPECT_FALSE(d.chkUseProxy->isChecked());
    EXPECT_FALSE(d.txtProxyAddress->isEnabled());
    EXPECT_FALSE(d.txtProxyPort->isEnabled());
    EXPECT_EQ(d.txtProxyAddress->text(), "proxy.local");
    EXPECT_EQ(d.txtProxyPort->text(), "3128");
    EXPECT_FALSE(d.Changed);
    EXPECT_FALSE(d.SymbolsChanged);

    d.chkUseProxy->click();
    EXPECT_TRUE(d.txtProxyAddress->isEnabled());
    EXPECT_TRUE(d.txtProxyPort->isEnabled());
    EXPECT_TRUE(d.Changed);
}

TEST_F(frmSetupTest, WithoutSourcesOneEmptyButtonThatKeepsTheStoredChoice)
{
    settings.NewsSources = {NewsSource{}};
    settings.NewsSourceCount = 0;
    settings.SelectedSource = 0;
    frmSetup& d = dialog();
    ASSERT_EQ(d.optNews.size(), 1);
    EXPECT_EQ(d.optNews[0]->text(), "");
    EXPECT_FALSE(d.frmFramework->isEnabled());

    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    d.txtMonitorTime->setText("3");
    d.cmdSave->click();
    EXPECT_EQ(messages, QStringList{"New settings have been saved"});
    EXPECT_EQ(settings.SelectedSourceId, "01");
    EXPECT_EQ(restart.size(), 0);
    EXPECT_EQ(settings.MonitorMinutes, 3);
}

TEST_F(frmSetupTest, OneSourceWithoutSymbolPageHidesTheFramework)
{
    settings.NewsSources = {NewsSource{}, SampleSource("02", "B\xc3\xa9ta", "")};
    settings.NewsSourceCount = 1;
    settings.SelectedSourceId = "02";
    frmSetup& d = dialog();
    showActive();
    ASSERT_EQ(d.optNews.size(), 1);
    EXPECT_EQ(d.optNews[0]->text(), QString::fromUtf8("B\xc3\xa9ta"));
    EXPECT_FALSE(d.frmFramework->isVisible());
}

TEST_F(frmSetupTest, ChoosingASourceShowsItsSymbolsOrHidesTheFramework)
{
    frmSetup& d = dialog();
    showActive();
    d.optNews[1]->click();
    EXPECT_FALSE(d.frmFramework->isVisible());
    for (QLineEdit* box : d.txtSymbol)
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(d.SelectedOption, 1);
    EXPECT_TRUE(d.Changed);

    d.optNews[0]->click();
    EXPECT_TRUE(d.frmFramework->isVisible());
    EXPECT_EQ(d.txtSymbol[0]->text(), "IBM");

    d.optMonitorAll->click();
    EXPECT_FALSE(d.frmSymbols->isVisible());
    d.optSymbols->click();
    EXPECT_TRUE(d.frmSymbols->isVisible());
}

// Digit boxes take digits only, up to their length; other boxes take any text.
struct KeyCase
{
    const char* name;
    QLineEdit* frmSetup::*box;
    const char* typed;
    const char* result;
};

class KeyFilter : public frmSetupTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyFilter, KeepsWhatTheBoxAllows)
{
    dialog().chkUseProxy->setChecked(true);
    QLineEdit* box = dialog().*(GetParam().box);
    box->clear();
    QTest::keyClicks(box, GetParam().typed);
    EXPECT_EQ(box->text(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeyFilter,
    ::testing::Values(KeyCase{"MonitorTimeLetters", &frmSetup::txtMonitorTime, "a1-b", "1"},
                      KeyCase{"MonitorTimeTwoDigits", &frmSetup::txtMonitorTime, "123", "12"},
                      KeyCase{"CacheTwoDigits", &frmSetup::txtNewsCacheSize, "15x0", "15"},
                      KeyCase{"CacheSpace", &frmSetup::txtNewsCacheSize, " 9", "9"},
                      KeyCase{"PortDigits", &frmSetup::txtProxyPort, "8x0.8!0", "8080"},
                      KeyCase{"PortFiveDigits", &frmSetup::txtProxyPort, "655351", "65535"},
                      KeyCase{"AddressTakesAnything", &frmSetup::txtProxyAddress, "a-1.b",
                              "a-1.b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(frmSetupTest, BackspacePassesTheKeyFilter)
{
    QLineEdit* box = dialog().txtMonitorTime;
    box->setText("80");
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "8");
}

TEST_F(frmSetupTest, FocusSelectsTheWholeText)
{
    frmSetup& d = dialog();
    d.chkUseProxy->setChecked(true);
    showActive();
    for (QLineEdit* box :
         {d.txtMonitorTime, d.txtNewsCacheSize, d.txtProxyAddress, d.txtProxyPort}) {
        d.cmdSave->setFocus();
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->selectedText(), box->text()) << box->text().toStdString();
    }
}

TEST_F(frmSetupTest, ValidationMessagesMoveTheFocus)
{
    frmSetup& d = dialog();
    showActive();
    d.txtMonitorTime->setText("0");
    d.cmdSave->click();
    d.txtMonitorTime->setText("3");
    d.txtNewsCacheSize->setText("");
    d.cmdSave->click();
    EXPECT_EQ(d.focusWidget(), d.txtNewsCacheSize);
    d.txtNewsCacheSize->setText("9");
    d.chkUseProxy->setChecked(true);
    d.txtProxyPort->setText("0");
    d.cmdSave->click();
    EXPECT_EQ(messages,
              (QStringList{"Invalid Monitor time. Must be at least 1",
                           "Invalid Cache Size. Must be at least 1", "Invalid proxy address"}));
    EXPECT_EQ(settings.MonitorMinutes, 5);
    EXPECT_TRUE(d.Changed);
}

TEST_F(frmSetupTest, MonitorTimeRefusalFocusesItsBox)
{
    frmSetup& d = dialog();
    showActive();
    d.cmdSave->setFocus();
    d.txtMonitorTime->setText("");
    d.cmdSave->click();
    EXPECT_EQ(d.focusWidget(), d.txtMonitorTime);
}

TEST_F(frmSetupTest, SaveWithNewCacheResetsTheTickerAndRestartsTheNews)
{
    frmSetup& d = dialog();
    ticker.setCaption("old headline");
    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    d.txtNewsCacheSize->setText("12");
    EXPECT_FALSE(d.Changed);

    d.cmdSave->click();

    EXPECT_EQ(messages, QStringList{"New settings have been saved"});
    EXPECT_EQ(ticker.Cache(), 12);
    EXPECT_EQ(Items(ticker), QStringList{"Downloading from internet"});
    ASSERT_EQ(restart.size(), 1);
    EXPECT_EQ(restart[0][0].value<std::optional<qint16>>(), std::optional<qint16>(12));
    EXPECT_FALSE(d.Changed);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Settings stored;
    LoadSettings(stored);
    EXPECT_EQ(stored.NewsCacheSize, 12);
    EXPECT_EQ(stored.MonitorMinutes, 5);
    EXPECT_EQ(stored.SelectedSourceId, "01");
}

TEST_F(frmSetupTest, SaveWithoutNewsChangesLeavesTickerAndTimer)
{
    frmSetup& d = dialog();
    ticker.setCaption("headline");
    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    d.txtMonitorTime->setText("9");
    d.optVisible->click();
    d.cmdSave->click();
    EXPECT_EQ(restart.size(), 0);
    EXPECT_EQ(Items(ticker), QStringList{"headline"});
    EXPECT_EQ(settings.MonitorMinutes, 9);
    EXPECT_TRUE(settings.TickerVisible);
    // No symbol was entered in this save, so the mode turns to all news, and the dialog shows it.
    EXPECT_TRUE(settings.MonitorAll);
    EXPECT_TRUE(d.optMonitorAll->isChecked());
    EXPECT_FALSE(d.Changed);
}

TEST_F(frmSetupTest, MonitorOffersThePrimaryThenEveryScreenAndKeepsOneNotConnected)
{
    settings.Monitor = "VGA-9";
    frmSetup& d = dialog();
    showActive();
    QStringList offered;
    for (int i = 0; i < d.cboMonitor->count(); ++i)
        offered << d.cboMonitor->itemText(i);
    QStringList expected{"Primary monitor"};
    for (const QScreen* screen : QGuiApplication::screens())
        expected << screen->name();
    expected << "VGA-9";
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(d.cboMonitor->currentText(), "VGA-9");

    // Saving without touching it keeps the choice; choosing the primary stores an empty name.
    QSignalSpy saved(&d, &frmSetup::Saved);
    d.cmdSave->click();
    EXPECT_EQ(settings.Monitor, "VGA-9");
    d.cboMonitor->setCurrentIndex(0);
    d.cmdSave->click();
    EXPECT_EQ(settings.Monitor, "");
    EXPECT_EQ(saved.size(), 2);
}

TEST_F(frmSetupTest, SwitchingToAnotherSourceSelectsIt)
{
    frmSetup& d = dialog();
    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    d.optNews[1]->click();
    d.cmdSave->click();
    EXPECT_EQ(settings.SelectedSourceId, "02");
    EXPECT_EQ(settings.SelectedSource, 2);
    EXPECT_GE(restart.size(), 1);
    EXPECT_EQ(Items(ticker), QStringList{"Downloading from internet"});
}

// The chosen source is always the first ticked; the others are read after it in the order
// they were ticked, and choosing another source alone replaces the chosen one as before.
TEST_F(frmSetupTest, TicksChooseTheSourcesReadTogether)
{
    frmSetup& d = dialog();
    showActive();
    auto tick = [&d](int i) { return d.findChild<QCheckBox*>(QStringLiteral("chkNews%1").arg(i)); };
    ASSERT_TRUE(tick(0) && tick(1) && tick(2));
    EXPECT_TRUE(tick(0)->isChecked());
    EXPECT_FALSE(tick(0)->isEnabled()) << "the chosen source is always read";
    EXPECT_FALSE(tick(1)->isChecked() || tick(2)->isChecked());
    EXPECT_EQ(tick(2)->accessibleName(), QString::fromLatin1("Read G\xe4mma too"));

    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    tick(2)->click();
    tick(1)->click();
    EXPECT_TRUE(d.Changed);
    d.cmdSave->click();
    EXPECT_EQ(settings.SelectedSources, (QList<QByteArray>{"01", "03", "02"}));
    EXPECT_EQ(settings.SelectedSourceId, "01");
    EXPECT_EQ(restart.size(), 1);
    Settings stored;
    LoadSettings(stored);
    EXPECT_EQ(stored.SelectedSources, (QList<QByteArray>{"01", "03", "02"}));

    // Shown again as saved; choosing Gamma puts it first and unticks Alpha.
    d.FillDialog();
    EXPECT_TRUE(tick(0)->isChecked() && tick(1)->isChecked() && tick(2)->isChecked());
    d.optNews[2]->click();
    EXPECT_FALSE(tick(0)->isChecked());
    EXPECT_TRUE(tick(0)->isEnabled());
    EXPECT_FALSE(tick(2)->isEnabled());
    d.cmdSave->click();
    EXPECT_EQ(settings.SelectedSourceId, "03");
    EXPECT_EQ(settings.SelectedSources, (QList<QByteArray>{"03", "02"}));

    // A source that stopped by itself while the dialog is open is unticked in it too.
    tick(0)->click();
    d.UntickSource("01");
    EXPECT_FALSE(tick(0)->isChecked());
    tick(0)->click();
    d.UntickSource("03");
    EXPECT_TRUE(d.optNews[1]->isChecked()) << "the next ticked source is chosen";
    EXPECT_FALSE(tick(2)->isChecked());
    EXPECT_TRUE(tick(0)->isChecked());

    // Several read without the chosen source: the first of them is shown as chosen.
    settings.SelectedSources = {"02", "01"};
    d.FillDialog();
    EXPECT_TRUE(d.optNews[1]->isChecked());
    EXPECT_TRUE(tick(0)->isChecked() && tick(1)->isChecked());
    EXPECT_FALSE(tick(2)->isChecked());
    settings.SelectedSources = {"03", "02"};
    d.FillDialog();

    // One source ticked is the chosen source alone: nothing is stored for it.
    tick(1)->click();
    d.cmdSave->click();
    EXPECT_TRUE(settings.SelectedSources.isEmpty());
    LoadSettings(stored);
    EXPECT_TRUE(stored.SelectedSources.isEmpty());
    EXPECT_EQ(stored.SelectedSourceId, "03");
}

// The label and colour boxes edit the chosen source's; Save keeps them with the preferences.
TEST_F(frmSetupTest, EachSourceTakesALabelAndAColour)
{
    settings.Preferences.SourceMarks = "03:Gam:#123456";
    frmSetup& d = dialog();
    showActive();
    auto* labels = d.findChild<QCheckBox*>("chkSourceLabels");
    auto* label = d.findChild<QLineEdit*>("txtSourceLabel");
    auto* color = d.findChild<QComboBox*>("cboSourceColor");
    ASSERT_TRUE(labels && label && color);
    EXPECT_FALSE(labels->isChecked()) << "off by default";
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(label->placeholderText(), "01") << "the id stands for an empty label";
    EXPECT_EQ(label->maxLength(), 12);
    EXPECT_EQ(color->currentData().toByteArray(), "");

    QTest::keyClicks(label, "Alpha wire");
    color->setCurrentIndex(color->findText("Sky blue"));
    emit color->activated(color->currentIndex());
    labels->click();
    EXPECT_TRUE(d.Changed);
    // Another source shows its own; a colour set elsewhere is offered as it is.
    d.optNews[2]->click();
    EXPECT_EQ(label->text(), "Gam");
    EXPECT_EQ(label->placeholderText(), "03");
    EXPECT_EQ(color->currentText(), "#123456");
    QTest::keyClicks(label, "ma");
    d.cmdSave->click();
    EXPECT_EQ(messages, QStringList{"New settings have been saved"});
    EXPECT_TRUE(settings.Preferences.ShowSourceLabels);
    EXPECT_EQ(ParseSourceMarks(settings.Preferences.SourceMarks),
              (SourceMarks{{"01", {"Alpha wire", "#4fa3ff"}}, {"03", {"Gamma", "#123456"}}}));
    Settings stored;
    LoadSettings(stored);
    EXPECT_EQ(stored.Preferences.SourceMarks, settings.Preferences.SourceMarks);
    EXPECT_TRUE(stored.Preferences.ShowSourceLabels);
}

// Exit and the close box: ask only when something changed; only Yes closes.
struct ExitCase
{
    const char* name;
    bool edit;
    std::optional<QMessageBox::StandardButton> answer; // none: no question expected
    bool closes;
};

class ExitPrompt : public frmSetupTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitPrompt, ClosesOnlyWhenAllowed)
{
    frmSetup& d = dialog();
    showActive();
    d.txtNewsCacheSize->setText("30"); // tracked by no flag
    if (GetParam().edit)
        d.txtMonitorTime->setText("8");
    if (GetParam().answer)
        answers.push_back(*GetParam().answer);
    d.cmdExit->click();
    EXPECT_EQ(messages, GetParam().answer
                            ? QStringList{"You have made changes\nDo you want to exit?"}
                            : QStringList{});
    EXPECT_EQ(d.isVisible(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitPrompt,
                         ::testing::Values(ExitCase{"NoChanges", false, std::nullopt, true},
                                           ExitCase{"Yes", true, QMessageBox::Yes, true},
                                           ExitCase{"No", true, QMessageBox::No, false},
                                           ExitCase{"Cancel", true, QMessageBox::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(frmSetupTest, CloseBoxAsksLikeExit)
{
    frmSetup& d = dialog();
    showActive();
    d.chkMakeVisible->click();
    answers.push_back(QMessageBox::No);
    d.close();
    EXPECT_TRUE(d.isVisible());
    answers.push_back(QMessageBox::Yes);
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(frmSetupTest, ShutdownClosesWithoutAsking)
{
    frmSetup& d = dialog();
    showActive();
    d.txtMonitorTime->setText("8");
    setClosing(true);
    d.close();
    setClosing(false);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(frmSetupTest, ReopeningFillsAgainWithOneButtonPerSource)
{
    frmSetup& d = dialog();
    showActive();
    d.cmdExit->click();
    settings.MonitorMinutes = 42;
    d.show();
    EXPECT_EQ(d.optNews.size(), 3);
    EXPECT_EQ(d.txtMonitorTime->text(), "42");
}

TEST_F(frmSetupTest, CancelAsksOnlyAfterChangesAndRefillsOnYes)
{
    frmSetup& d = dialog();
    showActive();
    d.cmdCancel->click();
    EXPECT_TRUE(messages.isEmpty());

    d.txtMonitorTime->setText("44");
    d.txtSymbol[0]->setText("XYZ");
    answers.push_back(QMessageBox::No);
    d.cmdCancel->click();
    EXPECT_EQ(d.txtMonitorTime->text(), "44");
    EXPECT_TRUE(d.isVisible());

    answers.push_back(QMessageBox::Yes);
    d.cmdCancel->click();
    EXPECT_EQ(messages, QStringList(2, "You have made changes\nDo you want to cancel?"));
    EXPECT_EQ(d.txtMonitorTime->text(), "5");
    EXPECT_EQ(d.txtSymbol[0]->text(), "IBM");
    EXPECT_EQ(d.optNews.size(), 3);
    EXPECT_FALSE(d.Changed);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(frmSetupTest, F1ShowsThePopupOfTheFocusedControl)
{
    QList<QString> shown;
    HTMLHelp::SetPopupFunction(
        [&](const QPoint&, const QString& text, QWidget*) { shown << text; });
    QFile library(ZARVANE_SOURCE_DIR "/resources/help/Library.txt");
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QMap<int, QString> texts = ParsePopupTexts(library.readAll());
    frmSetup& d = dialog();
    showActive();
    d.txtMonitorTime->setFocus();
    QTest::keyClick(d.txtMonitorTime, Qt::Key_F1);
    d.cmdSave->setFocus();
    QTest::keyClick(d.cmdSave, Qt::Key_F1);
    EXPECT_EQ(shown, (QList<QString>{texts.value(HelpContext::txtMonitorTime),
                                     texts.value(HelpContext::cmdSave)}));
    EXPECT_EQ(d.txtMonitorTime->text(), "5");
}

TEST_F(frmSetupTest, HelpWithoutTheHelpBookGivesTheMessage)
{
    QTemporaryDir empty;
    qputenv("ZARVANE_HELP_DIR", empty.path().toUtf8());
    dialog().cmdHelp->click();
    qputenv("ZARVANE_HELP_DIR", ZARVANE_SOURCE_DIR "/resources/help");
    ASSERT_EQ(helpMessages.size(), 1);
    EXPECT_TRUE(
        helpMessages[0].startsWith("The file " + empty.path() + "/index.html does not exist."));
}

// Symbols checked against a symbol page served on 127.0.0.1: a page that names a symbol BAD
// as unknown.
class SymbolCheck : public frmSetupTest
{
  protected:
    SymbolCheck()
    {
        server.server().Get("/quote", [](const httplib::Request& req, httplib::Response& res) {
            const bool known = req.get_param_value("s") != "BAD";
            res.set_content(known ? "<html>quote</html>" : "<html>Unknown symbol</html>",
                            "text/html");
        });
        server.server().set_keep_alive_max_count(
            1); // so that stopping waits for no idle connection
        server.start();
        const QByteArray page = server.url("/quote?s=##,");
        settings.NewsSources[1].SymbolPageUrl = page;
        settings.NewsSources[1].InvalidSymbolText = "unknown symbol";
        settings.NewsSources[3].SymbolPageUrl = page;
        settings.NewsSources[3].InvalidSymbolText = "unknown symbol";
    }

    TestHttpServer server;
};

TEST_F(SymbolCheck, AcceptedSymbolsAreStoredForTheChosenSource)
{
    frmSetup& d = dialog();
    d.optNews[2]->click();
    d.optSymbols->click();
    d.txtSymbol[0]->setText("MSFT");
    d.txtSymbol[3]->setText("ORCL");
    d.cmdSave->click();
    EXPECT_EQ(messages, QStringList{"New settings have been saved"});
    EXPECT_EQ(settings.NewsSources[3].Symbols.value(0), "MSFT");
    EXPECT_EQ(settings.NewsSources[3].Symbols.value(3), "ORCL");
    EXPECT_EQ(settings.SelectedSource, 3);
    EXPECT_FALSE(settings.MonitorAll);
    EXPECT_TRUE(d.optSymbols->isChecked());
}

TEST_F(SymbolCheck, RejectedSymbolKeepsTheStoredSymbols)
{
    frmSetup& d = dialog();
    showActive();
    QSignalSpy restart(&d, &frmSetup::NewsRestartRequested);
    d.txtSymbol[1]->setText("GOOD");
    d.txtSymbol[2]->setText("BAD");
    d.cmdSave->click();
    EXPECT_EQ(messages, QStringList{"Symbol BAD is invalid"});
    EXPECT_EQ(d.focusWidget(), d.txtSymbol[2]);
    EXPECT_EQ(settings.NewsSources[1].Symbols,
              (QList<QByteArray>{"IBM", "", "T", "", "", "", "", "", "", ""}));
    EXPECT_EQ(restart.size(), 0);
    EXPECT_TRUE(d.SymbolsChanged);
}

TEST_F(SymbolCheck, OfflineEverySymbolIsInvalid)
{
    connGuard_.emplace([] { return false; });
    frmSetup& d = dialog();
    d.txtSymbol[0]->setText("GOOD");
    d.cmdSave->click();
    EXPECT_EQ(messages, QStringList{"Symbol GOOD is invalid"});
    EXPECT_EQ(settings.NewsSources[1].Symbols.value(0), "IBM");
}

TEST_F(frmSetupTest, EveryControlIsLabelledForScreenReadersAndReachedByTab)
{
    frmSetup& d = dialog();
    showActive();
    for (size_t i = 0; i < d.txtSymbol.size(); ++i)
        EXPECT_EQ(d.txtSymbol[i]->accessibleName(), QStringLiteral("Symbol %1").arg(i + 1));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d.txtMonitorTime)->text(QAccessible::Name),
              QStringLiteral("Monitor every ... minutes"));
    for (QWidget* window : std::initializer_list<QWidget*>{&d, d.frmPreferences}) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLineEdit*>(control) &&
                !qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QGroupBox*>(control))
                continue;
            // Scroll bars belong to the list they scroll.
            if (control->window() != window || qobject_cast<QScrollBar*>(control))
                continue;
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(seen, nullptr);
            EXPECT_FALSE(seen->text(QAccessible::Name).isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
            const bool described = !seen->text(QAccessible::Description).isEmpty();
            // A source button is named by its source; the dialog names nothing else twice.
            EXPECT_TRUE(described || d.optNews.contains(control))
                << control->objectName().toStdString() << " "
                << seen->text(QAccessible::Name).toStdString();
            if (control->focusPolicy() & Qt::TabFocus) {
                bool reached = false;
                for (QWidget* w = control->nextInFocusChain(); w != control;
                     w = w->nextInFocusChain())
                    reached = reached || w->window() == window;
                EXPECT_TRUE(reached) << control->objectName().toStdString();
            }
        }
    }
    // The preferences wait behind their own button, after the dialog's own keys.
    EXPECT_EQ(d.cmdExit->nextInFocusChain(), d.cmdPreferences);
}

TEST_F(frmSetupTest, PreferencesAreSavedWithTheSettingsAndCancelledWithThem)
{
    frmSetup& d = dialog();
    showActive();
    QSignalSpy applied(&d, &frmSetup::Saved);
    d.cmdPreferences->click();
    EXPECT_TRUE(d.frmPreferences->isVisible());
    PreferencesDialog& p = *d.frmPreferences;
    EXPECT_TRUE(p.chkPauseOnHover->isChecked());
    EXPECT_EQ(p.sldSpeed->value(), 2); // one pixel a tick, in halves
    EXPECT_TRUE(p.chkWatchSymbols->isChecked());
    EXPECT_FALSE(d.Changed);

    p.chkPauseOnHover->setChecked(false);
    p.sldSpeed->setValue(1);
    QTest::keyClicks(p.txtWatchWords, QStringLiteral("merger, Öl"));
    p.chkNotify->setChecked(true);
    QTest::keyClicks(p.txtHideWords, QStringLiteral("crypto"));
    EXPECT_TRUE(d.Changed);
    answers = {QMessageBox::Yes};
    d.cmdCancel->click();
    EXPECT_EQ(settings.Preferences, TickerPreferences{});
    EXPECT_TRUE(p.chkPauseOnHover->isChecked());
    EXPECT_TRUE(p.txtWatchWords->text().isEmpty());

    p.chkPauseOnHover->setChecked(false);
    p.sldSpeed->setValue(1);
    QTest::keyClicks(p.txtWatchWords, QStringLiteral("merger, Öl"));
    p.chkFollowDesktop->setChecked(true);
    EXPECT_FALSE(p.cmdTextColor->isEnabled());
    d.cmdSave->click();
    EXPECT_EQ(applied.count(), 1);
    TickerPreferences expected;
    expected.PauseOnHover = false;
    expected.TickerSpeed = 0.5;
    expected.WatchWords = "merger, \xc3\x96l";
    expected.FollowDesktopColors = true;
    EXPECT_EQ(settings.Preferences, expected);
    Settings stored;
    LoadSettings(stored);
    EXPECT_EQ(stored.Preferences, expected);
}

// The page shows what it chooses: a swatch of each colour, the pace in pixels a second and a
// preview strip that takes each change at once; its Cancel takes them back.
TEST_F(frmSetupTest, PreferencesShowTheirColoursPaceAndPreview)
{
    frmSetup& d = dialog();
    showActive();
    d.cmdPreferences->click();
    PreferencesDialog& p = *d.frmPreferences;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    auto* preview = p.findChild<Ticker*>(QStringLiteral("picPreview"));
    ASSERT_NE(preview, nullptr);
    auto swatch = [](const QPushButton* button) {
        return button->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(swatch(p.cmdTextColor), QColor(0, 0xC0, 0));
    EXPECT_EQ(swatch(p.cmdNewColor), QColor(0xC0, 0xC0, 0));
    EXPECT_EQ(swatch(p.cmdBackColor), QColor(Qt::black));
    EXPECT_EQ(swatch(p.cmdWatchColor), QColor(0xFF, 0x8C, 0x40));
    // The timer's period is Interval + 1 ms: one pixel every 16 ms.
    EXPECT_EQ(p.lblSpeedValue->text(), "63 pixels a second");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->Moving());
    EXPECT_EQ(preview->ForeNewColor(), 0x0000C0C0);

    p.sldSpeed->setValue(8);
    EXPECT_EQ(p.lblSpeedValue->text(), "250 pixels a second");
    EXPECT_EQ(preview->Speed() * 1000 / (preview->Interval() + 1), 250);
    p.sldSpeed->setValue(1);
    EXPECT_EQ(p.lblSpeedValue->text(), "31 pixels a second");
    p.chkPauseOnHover->setChecked(false);
    EXPECT_FALSE(preview->PauseOnHover());
    p.chkFollowDesktop->setChecked(true);
    EXPECT_EQ(preview->BackColor(), FromQColor(preview->palette().color(QPalette::Window)));
    EXPECT_TRUE(d.Changed);

    p.cmdCancel->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(preview->Moving()); // hidden, it stops
    EXPECT_EQ(p.Preferences(), TickerPreferences{});
    EXPECT_EQ(p.sldSpeed->value(), 2);
    EXPECT_EQ(p.lblSpeedValue->text(), "63 pixels a second");
    EXPECT_EQ(preview->BackColor(), 0);
    EXPECT_TRUE(preview->PauseOnHover());
    d.cmdSave->click();
    EXPECT_EQ(settings.Preferences, TickerPreferences{});
}

// Feeds of the user's own against a publisher served on 127.0.0.1: an RSS feed, a web page
// and an address that is gone.
class OwnFeedsDialog : public frmSetupTest
{
  protected:
    OwnFeedsDialog()
    {
        httplib::Server& http = server.server();
        http.set_keep_alive_max_count(1);
        http.Get("/feed.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<rss version=\"2.0\"><channel><title>Mine</title><item><title>"
                            "First</title><link>/1</link></item></channel></rss>",
                            "application/rss+xml");
        });
        http.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>No feed</body></html>", "text/html");
        });
        http.Get("/gone.xml",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Pages that name their feeds in their head, relative to the page or to its <base>.
        http.Get("/news/one.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"(<html><head><link rel="stylesheet" href="/s.css">)"
                R"(<link rel="alternate" type="text/html" href="/other.html">)"
                R"(<LINK REL="Alternate" TYPE="application/rss+xml" HREF="../feed.xml">)"
                "</head><body>News</body></html>",
                "text/html");
        });
        http.Get("/news/two.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"(<html><head><base href="/">)"
                R"(<link rel="alternate" type="application/atom+xml" title="All &amp; more" href="feed.xml">)"
                R"(<link rel="feed alternate" type="application/rss+xml" title="Rates" href="feed.xml?rates">)"
                "</head><body>News</body></html>",
                "text/html");
        });
        server.start();
        SaveOwnFeeds(NewsSourceTable{});
    }

    // Fills the Add feed dialog, once it is open, and presses Add: in the dialog's own loop.
    void typeIntoAddFeed(const QList<FeedEntry>& attempts, bool cancelAtEnd)
    {
        QTimer::singleShot(0, [this, attempts, cancelAtEnd] {
            auto* add = dialog().findChild<frmAddFeed*>();
            if (!add || !add->isVisible()) {
                typeIntoAddFeed(attempts, cancelAtEnd);
                return;
            }
            for (const FeedEntry& entry : attempts) {
                add->txtFeedName->setText(QString::fromUtf8(entry.Name));
                add->txtFeedAddress->setText(QString::fromUtf8(entry.Address));
                add->txtSymbolAddress->setText(QString::fromUtf8(entry.SymbolAddress));
                add->cmdAdd->click();
                if (!add->isVisible())
                    return;
            }
            if (cancelAtEnd)
                add->cmdCancel->click();
        });
    }

    QStringList buttonTexts()
    {
        QStringList texts;
        for (QRadioButton* button : dialog().optNews)
            texts << button->text();
        return texts;
    }

    TestHttpServer server;
};

TEST_F(OwnFeedsDialog, AnAddressThatIsNoFeedIsRefusedAndNothingIsSaved)
{
    frmSetup& d = dialog();
    typeIntoAddFeed({{"Page", server.url("/page.html"), ""},
                     {"Gone", server.url("/gone.xml"), ""},
                     {"Nowhere", "http://127.0.0.1:9/feed.xml", ""},
                     {"", server.url("/feed.xml"), ""},
                     {"Ftp", "ftp://127.0.0.1/feed.xml", ""},
                     {"Symbols", server.url("/feed.xml"), server.url("/feed.xml?s=IBM")}},
                    true);
    d.cmdAddFeed->click();
    ASSERT_EQ(messages.size(), 6) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("This address holds no RSS or Atom feed: "))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], "The feed address answered with status 404");
    EXPECT_TRUE(messages[2].startsWith("The feed could not be downloaded: "))
        << messages[2].toStdString();
    EXPECT_EQ(messages[3], "The feed needs a name");
    EXPECT_EQ(messages[4], "The feed address must be an http or https address");
    EXPECT_EQ(messages[5], "The address for symbols must hold ## where the symbols go");
    EXPECT_TRUE(settings.OwnFeeds.isEmpty());
    NewsSourceTable stored;
    LoadOwnFeeds(stored);
    EXPECT_TRUE(stored.OwnFeeds.isEmpty());
    EXPECT_EQ(d.optNews.size(), 3);
    EXPECT_FALSE(d.Changed);
}

TEST_F(OwnFeedsDialog, AFeedIsAddedAfterTheSourcesAndSaveMakesItTheSource)
{
    frmSetup& d = dialog();
    EXPECT_FALSE(d.cmdRemoveFeed->isEnabled());
    typeIntoAddFeed({{"Page", server.url("/page.html"), ""},
                     {"Mine", server.url("/feed.xml"), server.url("/feed.xml?s=##")}},
                    false);
    d.cmdAddFeed->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(server.requests().size(), 2u);

    // Stored at once, as a feed source of its own id.
    ASSERT_EQ(settings.OwnFeeds.size(), 1);
    const NewsSource& feed = settings.OwnFeeds[0];
    EXPECT_EQ(feed.Id, "A0");
    EXPECT_TRUE(IsFeedSource(feed));
    EXPECT_EQ(feed.PageUrl, server.url("/feed.xml"));
    EXPECT_EQ(feed.SymbolPageUrl, server.url("/feed.xml?s=##,"));
    NewsSourceTable stored;
    LoadOwnFeeds(stored);
    EXPECT_EQ(stored.OwnFeeds, settings.OwnFeeds);

    // Listed last and chosen; the choice waits for Save like any other.
    EXPECT_EQ(buttonTexts(), (QStringList{"Alpha", "Beta", QStringLiteral("Gämma"), "Mine"}));
    EXPECT_TRUE(d.optNews[3]->isChecked());
    EXPECT_TRUE(d.frmFramework->isVisibleTo(&d));
    EXPECT_TRUE(d.cmdRemoveFeed->isEnabled());
    EXPECT_TRUE(d.Changed);
    EXPECT_EQ(settings.SelectedSourceId, "01");
    d.optMonitorAll->click();
    d.cmdSave->click();
    EXPECT_EQ(messages.last(), "New settings have been saved");
    EXPECT_EQ(settings.SelectedSourceId, "A0");
    EXPECT_EQ(settings.SelectedSource, 4);
    EXPECT_EQ(&settings.Selected(), &settings.OwnFeeds[0]);
}

TEST_F(OwnFeedsDialog, APageAddressOffersThePagesFeeds)
{
    frmSetup& d = dialog();
    // One feed on the page: taken at once.
    typeIntoAddFeed({{"One", server.url("/news/one.html"), ""}}, false);
    d.cmdAddFeed->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(settings.OwnFeeds.size(), 1);
    EXPECT_EQ(settings.OwnFeeds[0].PageUrl, server.url("/feed.xml"));

    // Several: listed, the first in the address; the one chosen is added.
    QTimer::singleShot(0, [this] {
        auto* add = dialog().findChild<frmAddFeed*>();
        ASSERT_TRUE(add);
        add->txtFeedName->setText("Rates");
        add->txtFeedAddress->setText(QString::fromUtf8(server.url("/news/two.html")));
        EXPECT_FALSE(add->cboFoundFeeds->isVisible());
        add->cmdAdd->click();
        ASSERT_TRUE(add->isVisible());
        EXPECT_TRUE(add->cboFoundFeeds->isVisible());
        ASSERT_EQ(add->cboFoundFeeds->count(), 2);
        EXPECT_EQ(add->cboFoundFeeds->itemText(0),
                  "All & more - " + QString::fromUtf8(server.url("/feed.xml")));
        EXPECT_EQ(add->txtFeedAddress->text(), QString::fromUtf8(server.url("/feed.xml")));
        add->cboFoundFeeds->setCurrentIndex(1);
        EXPECT_EQ(add->txtFeedAddress->text(), QString::fromUtf8(server.url("/feed.xml?rates")));
        add->cmdAdd->click();
    });
    d.cmdAddFeed->click();
    EXPECT_EQ(messages, QStringList{"This page offers 2 feeds: choose one and press Add"});
    ASSERT_EQ(settings.OwnFeeds.size(), 2);
    EXPECT_EQ(settings.OwnFeeds[1].PageUrl, server.url("/feed.xml?rates"));
}

// A link dragged from a browser onto the dialog is added as if typed, a page's feed included.
TEST_F(OwnFeedsDialog, ADroppedLinkIsAdded)
{
    frmSetup& d = dialog();
    QTimer::singleShot(0, [this] {
        auto* add = dialog().findChild<frmAddFeed*>();
        ASSERT_TRUE(add);
        QMimeData text;
        text.setText("not a link");
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(add, &refused);
        EXPECT_FALSE(refused.isAccepted());
        QMimeData link;
        link.setUrls({QUrl(QString::fromUtf8(server.url("/news/one.html")))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &link, Qt::LeftButton, {});
        QCoreApplication::sendEvent(add, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &link, Qt::LeftButton, {});
        QCoreApplication::sendEvent(add, &drop);
    });
    d.cmdAddFeed->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(settings.OwnFeeds.size(), 1);
    EXPECT_EQ(settings.OwnFeeds[0].Name, "127.0.0.1");
    EXPECT_EQ(settings.OwnFeeds[0].PageUrl, server.url("/feed.xml"));
}

TEST_F(OwnFeedsDialog, RemoveTakesOnlyOwnFeedsNotInUse)
{
    // A name with '&' shows the '&' and gives its button no access key.
    AddOwnFeed(settings, {"Local bonds &rates", server.url("/feed.xml"), ""});
    AddOwnFeed(settings, {"Used", server.url("/feed.xml?used"), ""});
    settings.SelectedSourceId = "A1";
    settings.SelectedSource = 5;
    SaveOwnFeeds(settings);
    frmSetup& d = dialog();
    EXPECT_TRUE(d.optNews[4]->isChecked());

    d.cmdRemoveFeed->click();
    EXPECT_EQ(messages.last(), "This feed is the news source in use: choose another source and "
                               "save before you remove it");
    d.optNews[0]->click();
    EXPECT_FALSE(d.cmdRemoveFeed->isEnabled());

    EXPECT_EQ(d.optNews[3]->text(), "Local bonds &&rates");
    EXPECT_TRUE(d.optNews[3]->shortcut().isEmpty());
    d.optNews[3]->click();
    answers = {QMessageBox::No, QMessageBox::Yes};
    d.cmdRemoveFeed->click();
    EXPECT_EQ(messages.last(), "Remove the feed Local bonds &rates?");
    EXPECT_EQ(settings.OwnFeeds.size(), 2);
    d.cmdRemoveFeed->click();
    ASSERT_EQ(settings.OwnFeeds.size(), 1);
    EXPECT_EQ(settings.OwnFeeds[0].Id, "A1");
    // The source in use keeps its record, now one slot up.
    EXPECT_EQ(settings.SelectedSource, 4);
    EXPECT_EQ(settings.Selected().Name, "Used");
    EXPECT_EQ(buttonTexts(), (QStringList{"Alpha", "Beta", QStringLiteral("Gämma"), "Used"}));
    EXPECT_TRUE(d.optNews[3]->isChecked());
    NewsSourceTable stored;
    LoadOwnFeeds(stored);
    EXPECT_EQ(stored.OwnFeeds, settings.OwnFeeds);
}

// A full list of own feeds scrolls inside its frame instead of stretching the dialog.
TEST_F(OwnFeedsDialog, AFullListScrolls)
{
    for (int i = 0; i < MaxOwnFeeds; ++i)
        AddOwnFeed(settings, {"Feed " + QByteArray::number(i),
                              "https://f.example/" + QByteArray::number(i), ""});
    frmSetup& d = dialog();
    ASSERT_EQ(d.optNews.size(), 3 + MaxOwnFeeds);
    EXPECT_LT(d.sizeHint().height(), d.optNews.size() * d.optNews[0]->sizeHint().height());
}

TEST_F(OwnFeedsDialog, ImportAndExportOpml)
{
    QTemporaryDir dir;
    const QString notOpml = dir.filePath("feeds.txt");
    QFile text(notOpml);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Rates https://bank.example/rates.xml\n");
    text.close();
    const QString opml = dir.filePath("feeds.opml");
    QFile file(opml);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"(<opml version="2.0"><body><outline text="Rates" xmlUrl="https://bank.example/r"/>)"
        R"(<outline text="Bad" xmlUrl="mailto:x@example.org"/></body></opml>)");
    file.close();

    frmSetup& d = dialog();
    d.ImportFeedsFrom(notOpml);
    EXPECT_EQ(messages.last(), "This is not an OPML file: Start tag expected. (line 1)");
    EXPECT_TRUE(settings.OwnFeeds.isEmpty());
    d.ImportFeedsFrom(opml);
    EXPECT_EQ(messages.last(),
              "1 feeds imported, 1 left out for want of a name or an http or https address");
    EXPECT_EQ(buttonTexts(), (QStringList{"Alpha", "Beta", QStringLiteral("Gämma"), "Rates"}));
    EXPECT_FALSE(d.Changed);

    const QString out = dir.filePath("out.opml");
    d.ExportFeedsTo(out);
    EXPECT_EQ(messages.last(), "1 feeds exported to " + out);
    QFile exported(out);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const OpmlRead back = ReadOpml(exported.readAll());
    EXPECT_EQ(back.Feeds, (QList<FeedEntry>{{"Rates", "https://bank.example/r", ""}}));

    // Credentials in a file's addresses: asked about, kept only on Yes.
    const QString secret = dir.filePath("secret.opml");
    QFile withCredentials(secret);
    ASSERT_TRUE(withCredentials.open(QIODevice::WriteOnly));
    withCredentials.write(
        R"(<opml version="2.0"><body>)"
        R"(<outline text="P" xmlUrl="https://me:pw@p.example/f"/></body></opml>)");
    withCredentials.close();
    answers = {QMessageBox::No, QMessageBox::Ok};
    d.ImportFeedsFrom(secret);
    EXPECT_EQ(messages[messages.size() - 2], "1 feeds of this file carry a user name and "
                                             "password in their address. Keep them with the "
                                             "feeds?");
    EXPECT_EQ(settings.OwnFeeds.last().PageUrl, "https://p.example/f");
    ASSERT_TRUE(RemoveOwnFeed(settings, settings.OwnFeeds.last().Id));
    answers = {QMessageBox::Yes, QMessageBox::Ok};
    d.ImportFeedsFrom(secret);
    EXPECT_EQ(settings.OwnFeeds.last().PageUrl, "https://me:pw@p.example/f");
}

} // namespace
