// The real program under KWin and Mutter started headless: which way of docking it chose, and
// where it docks, that the desktop keeps its band free of other windows.

#include "HeadlessCompositor.h"
#include "NewsSite.h"
#include "SwaySession.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// 525 twips at the 15 twips per pixel of a 96-dpi output.
constexpr int BandHeight = 35;

struct Session
{
    explicit Session(HeadlessCompositor::Kind kind) : desktop(kind) {}

    // Starts the program, which must log `backend` as its way of docking.
    void Start(const QByteArray& backend)
    {
        ASSERT_TRUE(desktop.Problem().isEmpty()) << desktop.Problem().toStdString();
        ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
        const QProcessEnvironment env = desktop.ClientEnvironment(profile.Root() + "/runtime");
        profile.SetVariable("WAYLAND_DISPLAY", env.value("WAYLAND_DISPLAY"));
        profile.SetVariable("DISPLAY", QString());
        profile.SetVariable("QT_QPA_PLATFORM", QString());
        profile.SetVariable("QT_LOGGING_RULES", "zarvane.shell.info=true;zarvane.shell.debug=true");
        zarvane = std::make_unique<ZarvaneProcess>(profile);
        ASSERT_TRUE(zarvane->Start());
        ASSERT_TRUE(SwaySession::WaitFor(
            [&] {
                zarvane->WaitForExit(50ms); // reads what it printed meanwhile
                return zarvane->Output().contains("docking through " + backend);
            },
            30s))
            << zarvane->Output().constData();
    }

    HeadlessCompositor desktop;
    NewsSite site;
    ZarvaneProfile profile;
    std::unique_ptr<ZarvaneProcess> zarvane;
};

// Opens a maximized window of another program until one gets `wanted` (any size when empty) as
// its full-width size within a few seconds; gives the size it got, empty when none did. Every
// size the windows were given is added to `sizes`.
QSize MaximizedWindow(const QProcessEnvironment& env, const QSize& wanted, QByteArray& sizes)
{
    QSize got;
    SwaySession::WaitFor(
        [&] {
            QProcess other;
            other.setProcessEnvironment(env);
            other.start(ZARVANE_BINARY_DIR "/bin/maximized_window", {});
            QByteArray lines;
            const bool fits = SwaySession::WaitFor(
                [&] {
                    other.waitForReadyRead(100);
                    lines += other.readAllStandardOutput();
                    for (const QByteArray& line : lines.split('\n')) {
                        const QList<QByteArray> parts = line.split('x');
                        const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
                        if (size.width() == HeadlessCompositor::OutputWidth &&
                            (wanted.isEmpty() || size == wanted)) {
                            got = size;
                            return true;
                        }
                    }
                    return false;
                },
                3s);
            sizes += lines;
            other.kill();
            other.waitForFinished();
            return fits;
        },
        60s);
    return got;
}

// KWin may draw a title bar on a maximized window: what the band takes away is measured against
// what the same KWin gives such a window before the strip is there.
TEST(ProgramOnKWin, DocksAsALayerSurfaceThatMaximizedWindowsKeepOutOf)
{
    Session s(HeadlessCompositor::Kind::KWin);
    ASSERT_TRUE(s.desktop.Problem().isEmpty()) << s.desktop.Problem().toStdString();
    QProcessEnvironment env = s.desktop.ClientEnvironment(s.profile.Root() + "/runtime");
    env.insert("QT_QPA_PLATFORM", "wayland");
    QByteArray sizes;
    const QSize alone = MaximizedWindow(env, QSize(), sizes);
    ASSERT_FALSE(alone.isEmpty()) << "no maximized window without the strip: " << sizes.constData();

    s.Start("layer-shell on \"wayland\"");
    // The log line comes before the band is in place, and a maximized window keeps the size it
    // got: each try opens a new one.
    const QSize expected(alone.width(), alone.height() - BandHeight);
    sizes.clear();
    EXPECT_EQ(MaximizedWindow(env, expected, sizes), expected)
        << "without the strip " << alone.height() << " px high; with it: " << sizes.constData();
}

TEST(ProgramOnMutter, WithoutLayerShellOrXWaylandItSaysItCannotDock)
{
    Session s(HeadlessCompositor::Kind::Mutter);
    s.Start("plain on \"wayland\"");
    EXPECT_TRUE(s.zarvane->Output().contains("This desktop offers no docking"))
        << s.zarvane->Output().constData();
    EXPECT_TRUE(s.zarvane->IsRunning()) << s.zarvane->Output().constData();
    // The log says what happened: the strip was placed, no band was reserved.
    EXPECT_TRUE(SwaySession::WaitFor(
        [&] {
            s.zarvane->WaitForExit(50ms);
            return s.zarvane->Output().contains("with no band reserved");
        },
        10s))
        << s.zarvane->Output().constData();
    EXPECT_FALSE(s.zarvane->Output().contains("docked at")) << s.zarvane->Output().constData();
}

} // namespace
