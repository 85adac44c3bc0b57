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

TEST(ProgramOnKWin, DocksAsALayerSurfaceThatMaximizedWindowsKeepOutOf)
{
    Session s(HeadlessCompositor::Kind::KWin);
    s.Start("layer-shell on \"wayland\"");

    // The log line comes before the band is in place, and a maximized window keeps the size it
    // got: each try opens a new one.
    const QByteArray expected = QByteArray::number(HeadlessCompositor::OutputWidth) + 'x' +
                                QByteArray::number(HeadlessCompositor::OutputHeight - BandHeight);
    QProcessEnvironment env = s.desktop.ClientEnvironment(s.profile.Root() + "/runtime");
    env.insert("QT_QPA_PLATFORM", "wayland");
    QByteArray sizes;
    EXPECT_TRUE(SwaySession::WaitFor(
        [&] {
            QProcess other;
            other.setProcessEnvironment(env);
            other.start(ZARVANE_BINARY_DIR "/bin/maximized_window", {});
            const bool fits = SwaySession::WaitFor(
                [&] {
                    other.waitForReadyRead(100);
                    sizes += other.readAllStandardOutput();
                    return sizes.contains(expected + '\n');
                },
                3s);
            other.kill();
            other.waitForFinished();
            return fits;
        },
        60s))
        << "sizes of the maximized windows: " << sizes.constData();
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
