// A desktop without a tray (Xvfb and openbox only, started here): a strip hidden from its menu
// has no icon to come back by, so a second start of the program brings it back.

#include "Desktop.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Xvfb on a display it chooses itself, with openbox and nothing else.
class TraylessDesktop
{
  public:
    TraylessDesktop() : previousDisplay_(qgetenv("DISPLAY"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        xvfb_.setProcessEnvironment(env);
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                             "-noreset"});
        if (!Desktop::WaitFor([&] { return xvfb_.waitForReadyRead(100) || xvfb_.canReadLine(); },
                              20s))
            return;
        const QByteArray display = xvfb_.readLine().trimmed();
        if (display.isEmpty())
            return;
        qputenv("DISPLAY", ":" + display);
        env.insert("DISPLAY", QString::fromLatin1(":" + display));
        openbox_.setProcessEnvironment(env);
        openbox_.start("openbox", {});
        ready_ = Desktop::WaitFor(
            [] {
                return Desktop::Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .contains("window id");
            },
            20s);
    }
    ~TraylessDesktop()
    {
        for (QProcess* process : {&openbox_, &xvfb_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
        qputenv("DISPLAY", previousDisplay_);
    }
    bool ready() const { return ready_; }

  private:
    QTemporaryDir home_;
    QByteArray previousDisplay_;
    QProcess xvfb_;
    QProcess openbox_;
    bool ready_ = false;
};

TEST(NoTray, HideThenASecondStartShowsTheStrip)
{
    TraylessDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << "Xvfb and openbox did not come up";
    ZarvaneProfile profile;
    ZarvaneProcess running(profile);
    ASSERT_TRUE(running.Start());
    const quint32 strip = running.WaitForTickerWindow(20s);
    ASSERT_NE(strip, 0u) << running.Output().constData();
    ASSERT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(strip); }, 10s));

    const QRect band = Desktop::Geometry(strip).value_or(QRect());
    const QString problem =
        running.ChooseFromMenuAt(QPoint(band.center().x() + 300, band.center().y()), ShowHide);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(strip); }, 10s));

    ZarvaneProcess second(profile);
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.WaitForExit(20s)) << "the second start did not end by itself";
    EXPECT_TRUE(second.ExitedNormally());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_FALSE(second.Output().contains("already running")) << second.Output().constData();
    EXPECT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(strip); }, 10s))
        << "the strip stayed hidden";
    EXPECT_TRUE(running.IsRunning());

    // With the strip shown, a further start says so, as it always did.
    ZarvaneProcess third(profile);
    ASSERT_TRUE(third.Start());
    EXPECT_TRUE(Desktop::WaitFor(
        [&] { return third.Output().contains("Zarvane is already running"); }, 20s))
        << third.Output().constData();
}

} // namespace
