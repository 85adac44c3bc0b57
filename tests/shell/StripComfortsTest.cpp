#include "ShellFixture.h"
#include "core/Closing.h"
#include "core/Translations.h"
#include "shell/DockLayout.h"
#include "shell/PopupMenu.h"
#include "shell/StripColors.h"
#include "shell/StripKeys.h"
#include "shell/frmTicker.h"
#include "ticker/Colors.h"
#include "ticker/Ticker.h"
#include "ticker/TickerPace.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StripComforts : public ::testing::Test
{
  protected:
    void TearDown() override { setClosing(false); }

    // n headlines with links .../1 to .../n, the first of them half way across the strip.
    void AddHeadlines(frmTicker& window, int n)
    {
        for (int k = 1; k <= n; ++k) {
            window.Ticker1().setCaption(QStringLiteral("HEADLINE %1").arg(k));
            window.Ticker1().SetTag(QStringLiteral("https://news.example.com/%1").arg(k));
        }
        window.Ticker1().MoveByHand(-600);
    }

    Settings settings;
};

TEST(StripKeys, TheKeyboardTable)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        StripKey command;
    } cases[] = {
        {Qt::Key_Menu, Qt::NoModifier, StripKey::Menu},
        {Qt::Key_F10, Qt::ShiftModifier, StripKey::Menu},
        {Qt::Key_F10, Qt::NoModifier, StripKey::None},
        {Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, StripKey::None},
        {Qt::Key_Space, Qt::NoModifier, StripKey::StartStop},
        {Qt::Key_Space, Qt::ControlModifier, StripKey::None},
        {Qt::Key_Left, Qt::NoModifier, StripKey::Left},
        {Qt::Key_Right, Qt::NoModifier, StripKey::Right},
        {Qt::Key_Right, Qt::AltModifier, StripKey::None},
        {Qt::Key_Return, Qt::NoModifier, StripKey::Open},
        {Qt::Key_Enter, Qt::KeypadModifier, StripKey::Open},
        {Qt::Key_Escape, Qt::NoModifier, StripKey::Release},
        {Qt::Key_H, Qt::NoModifier, StripKey::History},
        {Qt::Key_H, Qt::ShiftModifier, StripKey::None},
        {Qt::Key_F1, Qt::NoModifier, StripKey::None},
        {Qt::Key_A, Qt::NoModifier, StripKey::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripKeyOf(c.key, c.modifiers), c.command) << c.key << " " << c.modifiers;
}

TEST_F(StripComforts, KeysOnTheFocusedStrip)
{
    frmTicker window(settings);
    UrlRecorder recorder;
    Ticker& strip = window.Ticker1();
    AddHeadlines(window, 3);
    strip.StartText();
    QApplication::setActiveWindow(&window);
    strip.setFocus();
    ASSERT_TRUE(strip.hasFocus());

    QTest::keyClick(&strip, Qt::Key_Space);
    EXPECT_FALSE(strip.Moving());
    QTest::keyClick(&strip, Qt::Key_Space);
    EXPECT_TRUE(strip.Moving());

    const qint16 slot = strip.Engine().LastSlot();
    const qint32 before = strip.Engine().SlotItem(slot).Shown.TextLeft;
    const qint32 step = TickerEngine::HandStep(strip.Engine().StripWidth(), 120);
    QTest::keyClick(&strip, Qt::Key_Left);
    EXPECT_EQ(strip.Engine().SlotItem(slot).Shown.TextLeft, before - step);
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_NEAR(strip.Engine().SlotItem(slot).Shown.TextLeft, before, 2);
    EXPECT_EQ(strip.Direction(), 0);

    const qint16 middle = strip.Engine().SlotNearest(strip.Engine().StripWidth() / 2);
    ASSERT_NE(middle, 0);
    QTest::keyClick(&strip, Qt::Key_Return);
    ASSERT_EQ(recorder.Opened.size(), 1);
    EXPECT_EQ(recorder.Opened[0].toString(), strip.Engine().SlotItem(middle).Link);

    QSignalSpy history(&window, &frmTicker::HistoryRequested);
    QTest::keyClick(&strip, Qt::Key_H);
    EXPECT_EQ(history.size(), 1);

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        QPoint shownAt;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shownAt = menu->pos();
                menu->close();
            }
        });
        QTest::keyClick(&strip, key, modifiers);
        EXPECT_EQ(shownAt.x(), window.MenuPosition().x()) << key;
        EXPECT_TRUE(strip.Moving()); // the dismissed menu did nothing
    }

    QTest::keyClick(&strip, Qt::Key_Escape);
    EXPECT_FALSE(strip.hasFocus());
}

// WCAG's contrast ratio of two of the system's colour values.
double Contrast(qint32 a, qint32 b)
{
    auto luminance = [](qint32 value) {
        const QColor c = ToQColor(value);
        auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Without a choice, watched headlines differ from new ones and read well on the stored black
// background and on a dark theme's window colour.
TEST(StripColors, TheWatchColourStandsOutByDefault)
{
    const StripColors stored{0x0000C000, 0x0000C0C0, 0, 0x0000C0C0};
    const StripColors chosen = ChosenColors(TickerPreferences{}, QPalette(), stored);
    EXPECT_NE(chosen.Watch, chosen.New);
    EXPECT_NE(chosen.Watch, chosen.Text);
    for (qint32 back : {stored.Back, qint32(0x00292623), qint32(0x00303030)})
        EXPECT_GE(Contrast(chosen.Watch, back), 4.5) << std::hex << back;
    // Told apart from the new headlines' colour, not only from the background.
    EXPECT_GE(std::abs(ToQColor(chosen.Watch).hue() - ToQColor(chosen.New).hue()), 30);
}

TEST(StripColors, ChosenFollowedOrStored)
{
    const StripColors stored{0x0000C000, 0x0000C0C0, 0, 0x0000C0C0};
    const qint32 watch = ChosenColors(TickerPreferences{}, QPalette(), stored).Watch;
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x33, 0x66, 0xcc));
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    const qint32 text = 0x00eeeeee, highlight = 0x00cc6633, window = 0x00202020;

    TickerPreferences p;
    EXPECT_EQ(ChosenColors(p, palette, stored), (StripColors{0x0000C000, 0x0000C0C0, 0, watch}));
    p.TextColor = "#ff0000";
    p.BackgroundColor = "not a colour";
    EXPECT_EQ(ChosenColors(p, palette, stored), (StripColors{0x000000ff, 0x0000C0C0, 0, watch}));
    p.WatchColor = "#00ff00";
    p.FollowDesktopColors = true;
    EXPECT_EQ(ChosenColors(p, palette, stored), (StripColors{text, highlight, window, 0x0000ff00}));
    p.WatchColor.clear();
    EXPECT_EQ(ChosenColors(p, palette, stored), (StripColors{text, highlight, window, watch}));
}

TEST_F(StripComforts, ColoursFollowAPaletteChangeOnlyWhenAsked)
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::Window, QColor(0x23, 0x26, 0x29));

    for (bool follow : {false, true}) {
        settings.Preferences.FollowDesktopColors = follow;
        frmTicker window(settings);
        Ticker& strip = window.Ticker1();
        strip.setCaption(QStringLiteral("OLD"));
        strip.tmr1_Timer(16);
        const qint16 old = strip.Engine().LastSlot();
        strip.setCaption(QStringLiteral("NEW"));
        const qint16 fresh = strip.Engine().LastSlot();
        // The older item has turned normal.
        const_cast<TickerEngine&>(strip.Engine()).TurnNormal(old);
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        const StripColors expected = follow
                                         ? StripColors{FromQColor(dark.color(QPalette::WindowText)),
                                                       FromQColor(dark.color(QPalette::Highlight)),
                                                       FromQColor(dark.color(QPalette::Window)), 0}
                                         : StripColors{0x0000C000, 0x0000C0C0, 0, 0};
        EXPECT_EQ(strip.ForeColor(), expected.Text) << follow;
        EXPECT_EQ(strip.ForeNewColor(), expected.New) << follow;
        EXPECT_EQ(strip.BackColor(), expected.Back) << follow;
        EXPECT_EQ(strip.Engine().SlotItem(old).TextColor, expected.Text) << follow;
        EXPECT_EQ(strip.Engine().SlotItem(fresh).TextColor, expected.New) << follow;
        EXPECT_EQ(strip.Engine().SlotItem(fresh).TextBackColor, expected.Back) << follow;
        EXPECT_TRUE(strip.Engine().IsNew(fresh));
        QApplication::setPalette(original);
        QCoreApplication::processEvents();
    }
}

TEST_F(StripComforts, PreferencesApplyAtOnceAndLeaveTheStoredLookAlone)
{
    frmTicker window(settings);
    Ticker& strip = window.Ticker1();
    EXPECT_TRUE(strip.PauseOnHover());
    EXPECT_EQ(strip.Speed(), 1);
    EXPECT_EQ(strip.Interval(), 15);
    EXPECT_EQ(strip.Font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(strip.ForeColor(), 0x0000C000);

    strip.StartText();
    strip.setCaption(QStringLiteral("HELD BEFORE THE CHANGE"));
    const qint16 held = strip.Engine().LastSlot();
    const float width = strip.Engine().SlotItem(held).TextWidth;
    settings.Preferences.PauseOnHover = false;
    settings.Preferences.TickerSpeed = 1.5;
    settings.Preferences.TickerFont = QFont(QStringLiteral("DejaVu Sans"), 14).toString().toUtf8();
    settings.Preferences.TextColor = "#ffffff";
    window.ApplyPreferences();
    EXPECT_FALSE(strip.PauseOnHover());
    EXPECT_EQ(TickerPace({strip.Speed(), strip.Interval()}), TickerPace::For(1.5, 15));
    EXPECT_TRUE(strip.Moving());
    EXPECT_EQ(strip.Font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_GT(strip.Engine().SlotItem(held).TextWidth, width); // measured in the new font
    EXPECT_EQ(strip.ForeColor(), 0x00ffffff);

    settings.Preferences = TickerPreferences{};
    window.ApplyPreferences();
    EXPECT_EQ(strip.Speed(), 1);
    EXPECT_EQ(strip.Interval(), 15);
    EXPECT_EQ(strip.Font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(strip.Engine().SlotItem(held).TextWidth, width);
    EXPECT_EQ(strip.ForeColor(), 0x0000C000);
}

TEST(Translations, TheMenuInAGermanSessionAndTheOriginalInC)
{
    const PopupMenuState state{true, true, 0, DockBottom};
    const auto captions = [&] {
        QStringList texts;
        for (const PopupMenuEntry& entry : PopupMenuEntries(state))
            texts << entry.Caption;
        return texts;
    };
    const QStringList original = captions();
    EXPECT_EQ(original,
              (QStringList{"&Pause Ticker", "Scroll ticker to &Right", "Dock ticker at &Top",
                           "&Hide ticker", "", "Rece&nt headlines...", "&Contact us", "",
                           "Se&ttings ..", "", "H&elp ..", "&About ..", "&Exit"}));

    InstallTranslations(QLocale(QStringLiteral("de_DE")));
    const QStringList german = captions();
    InstallTranslations(QLocale::c());
    EXPECT_EQ(german,
              (QStringList{"Laufschrift &anhalten", "Nach &rechts laufen lassen", "&Oben andocken",
                           "Laufschrift &verbergen", "", "&Neueste Schlagzeilen...", "&Kontakt", "",
                           "Einstellun&gen ..", "", "&Hilfe ..", "Ü&ber ..", "B&eenden"}));
    EXPECT_EQ(captions(), original);
    // Qt's own buttons follow the same language.
    InstallTranslations(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    InstallTranslations(QLocale::c());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
