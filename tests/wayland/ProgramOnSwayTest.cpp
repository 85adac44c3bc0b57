// The real program under a headless sway, left to choose its platform itself: it docks its strip
// as a layer surface, says so in its log, scrolls its headlines in the band and frees the band
// when the session ends it.

#include "NewsSite.h"
#include "SwaySession.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

const QRect Output(0, 0, SwaySession::OutputWidth, SwaySession::OutputHeight);
// 525 twips at the 15 twips per pixel of a 96-dpi output.
constexpr int BandHeight = 35;
const QRect Band(0, Output.height() - BandHeight, Output.width(), BandHeight);

class ProgramOnSway : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.Problem().isEmpty()) << sway.Problem().toStdString();
        ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
        profile.SetVariable("WAYLAND_DISPLAY", sway.WaylandDisplay());
        profile.SetVariable("DISPLAY", QString());
        profile.SetVariable("QT_QPA_PLATFORM", QString());
        profile.SetVariable("QT_LOGGING_RULES", "zarvane.shell.info=true");
        zarvane = std::make_unique<ZarvaneProcess>(profile);
        ASSERT_TRUE(zarvane->Start());
    }

    bool UsableIs(const QRect& expected)
    {
        return SwaySession::WaitFor([&] { return sway.UsableArea() == expected; }, 30s);
    }

    SwaySession sway;
    NewsSite site;
    ZarvaneProfile profile;
    std::unique_ptr<ZarvaneProcess> zarvane;
};

TEST_F(ProgramOnSway, DocksAsALayerSurfaceAndScrollsItsHeadlinesInTheBand)
{
    ASSERT_TRUE(UsableIs(QRect(0, 0, Output.width(), Band.top()))) << zarvane->Output().constData();
    EXPECT_TRUE(SwaySession::WaitFor(
        [&] {
            zarvane->WaitForExit(50ms); // reads what it printed meanwhile
            return zarvane->Output().contains("docking through layer-shell on \"wayland\"");
        },
        30s))
        << zarvane->Output().constData();

    const QImage first = sway.Shot(Band);
    ASSERT_FALSE(first.isNull()) << "grim took no screenshot";
    EXPECT_TRUE(SwaySession::WaitFor(
        [&] {
            const QImage later = sway.Shot(Band);
            return !later.isNull() && later != first;
        },
        30s))
        << "the band never changed";
}

// A tiling desktop gives every loose window a workspace: the splash is not shown there.
TEST_F(ProgramOnSway, NoTiledWindowEverHoldsTheSplash)
{
    // The splash came up with the strip, before it docked: watched from the start until two
    // seconds after the band is in place.
    QList<QPair<QString, QRect>> tiled;
    auto end = std::chrono::steady_clock::now() + 30s;
    bool docked = false;
    while (std::chrono::steady_clock::now() < end && tiled.isEmpty()) {
        tiled = sway.TiledWindows();
        if (!docked && sway.UsableArea() == QRect(0, 0, Output.width(), Band.top())) {
            docked = true;
            end = std::chrono::steady_clock::now() + 2s;
        }
        zarvane->WaitForExit(100ms);
    }
    EXPECT_TRUE(docked) << zarvane->Output().constData();
    for (const auto& [title, rect] : tiled)
        ADD_FAILURE() << "tiled: " << title.toStdString() << " " << rect.width() << "x"
                      << rect.height();
}

TEST_F(ProgramOnSway, EndingTheSessionEndsTheProgramAndFreesTheBand)
{
    ASSERT_TRUE(UsableIs(QRect(0, 0, Output.width(), Band.top()))) << zarvane->Output().constData();
    ::kill(pid_t(zarvane->Pid()), SIGTERM);
    EXPECT_TRUE(zarvane->WaitForExit(30s)) << zarvane->Output().constData();
    EXPECT_TRUE(zarvane->ExitedNormally());
    EXPECT_TRUE(UsableIs(Output));
}

} // namespace
