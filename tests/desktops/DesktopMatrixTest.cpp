// The real program on every desktop people use, each started on an X server of its own with its
// window manager and panel in their own configuration, the panel at the bottom and at the top:
// the strip sits beside every panel or toolbar (EWMH client or not) and never covers the tray,
// follows a panel that goes and comes back, docks at the top and back without walking, stays on
// every desktop after a hide and show, and frees its band at Exit.

#include "Desktop.h"
#include "NewsSite.h"
#include "PrivateDesktop.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

enum class Side { Bottom, Top };
// None: no panel and no tray at all; a second start of the program shows a hidden strip.
enum class TrayKind { XEmbed, StatusNotifier, None };

constexpr int RootWidth = 1920;
constexpr int RootHeight = 1080;

// One desktop of the table: how to start its window manager and its panel.
struct Row
{
    const char* name;
    Side edge; // where the panel or the window manager's toolbar sits
    TrayKind tray;
    bool bus; // the desktop runs a session bus
    // The WM_CLASS of the panel client; empty when the window manager draws its own toolbar.
    QString panelClass;
    // Writes the configuration and gives the command lines.
    std::function<QStringList(PrivateDesktop&, Side)> wm;
    std::function<QStringList(PrivateDesktop&, Side)> panel;
    // How many dock windows the panel shows.
    qsizetype docks = 0;
};

QString Position(Side edge, const char* bottom, const char* top)
{
    return QString::fromLatin1(edge == Side::Bottom ? bottom : top);
}

QStringList Openbox(PrivateDesktop&, Side)
{
    return {"openbox"};
}

QStringList Tint2(PrivateDesktop& d, Side edge)
{
    d.Write(".config/tint2/zarvane.tint2rc",
            "panel_items = TS\npanel_position = " + Position(edge, "bottom", "top").toLatin1() +
                " center horizontal\npanel_size = 100% 30\nstrut_policy = follow_size\n"
                "panel_dock = 0\nsystray_padding = 2 2 2\n");
    return {"tint2", "-c", d.Home() + "/.config/tint2/zarvane.tint2rc"};
}

QStringList Lxpanel(PrivateDesktop& d, Side edge)
{
    d.Write(".config/lxpanel/zarvane/panels/panel",
            "Global {\n  edge=" + Position(edge, "bottom", "top").toLatin1() +
                "\n  align=left\n  margin=0\n  widthtype=percent\n  width=100\n  height=28\n"
                "  setdocktype=1\n  setpartialstrut=1\n  autohide=0\n}\n"
                "Plugin {\n  type=tray\n}\n");
    return {"lxpanel", "--profile", "zarvane"};
}

QStringList Xfwm4(PrivateDesktop&, Side)
{
    return {"xfwm4"};
}

// xfce's own layout: with the panel at the top, the launcher panel at the bottom centre.
QStringList XfcePanel(PrivateDesktop& d, Side edge)
{
    const bool launcher = edge == Side::Top;
    d.Write(".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<channel name=\"xfce4-panel\" version=\"1.0\">\n"
            " <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
            " <property name=\"panels\" type=\"array\">\n"
            "  <value type=\"int\" value=\"1\"/>\n" +
                (launcher ? QByteArray("  <value type=\"int\" value=\"2\"/>\n") : QByteArray()) +
                "  <property name=\"panel-1\" type=\"empty\">\n"
                "   <property name=\"position\" type=\"string\" value=\"p=" +
                Position(edge, "10", "6").toLatin1() +
                ";x=0;y=0\"/>\n"
                "   <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
                "   <property name=\"position-locked\" type=\"bool\" value=\"true\"/>\n"
                "   <property name=\"size\" type=\"uint\" value=\"32\"/>\n"
                "   <property name=\"plugin-ids\" type=\"array\">\n"
                "    <value type=\"int\" value=\"1\"/>\n"
                "   </property>\n"
                "  </property>\n" +
                (launcher ? QByteArray(
                                // The default layout's launcher: bottom centre, hidden when a
                                // window covers it, so it reserves no strut.
                                "  <property name=\"panel-2\" type=\"empty\">\n"
                                "   <property name=\"position\" type=\"string\" "
                                "value=\"p=10;x=0;y=0\"/>\n"
                                "   <property name=\"length\" type=\"uint\" value=\"16\"/>\n"
                                "   <property name=\"position-locked\" type=\"bool\" "
                                "value=\"true\"/>\n"
                                "   <property name=\"size\" type=\"uint\" value=\"48\"/>\n"
                                "   <property name=\"autohide-behavior\" type=\"uint\" "
                                "value=\"1\"/>\n"
                                "   <property name=\"plugin-ids\" type=\"array\">\n"
                                "    <value type=\"int\" value=\"2\"/>\n"
                                "   </property>\n"
                                "  </property>\n")
                          : QByteArray()) +
                " </property>\n"
                " <property name=\"plugins\" type=\"empty\">\n"
                "  <property name=\"plugin-1\" type=\"string\" value=\"systray\"/>\n" +
                (launcher ? QByteArray("  <property name=\"plugin-2\" type=\"string\" "
                                       "value=\"showdesktop\"/>\n")
                          : QByteArray()) +
                " </property>\n"
                "</channel>\n");
    return {"xfce4-panel"};
}

QStringList Fluxbox(PrivateDesktop& d, Side edge)
{
    d.Write(".fluxbox/init", "session.screen0.toolbar.placement: " +
                                 Position(edge, "BottomCenter", "TopCenter").toLatin1() +
                                 "\nsession.screen0.toolbar.widthPercent: 100\n"
                                 "session.screen0.toolbar.tools: iconbar, systemtray, clock\n"
                                 "session.screen0.toolbar.visible: true\n"
                                 "session.screen0.toolbar.maxOver: false\n"
                                 "session.screen0.workspaces: 2\n");
    return {"fluxbox", "-rc", d.Home() + "/.fluxbox/init"};
}

QStringList Icewm(PrivateDesktop& d, Side edge)
{
    d.Write(".icewm/preferences", "TaskBarAtTop=" + Position(edge, "0", "1").toLatin1() +
                                      "\nShowTaskBar=1\nTaskBarEnableSystemTray=1\n"
                                      "TaskBarShowTray=1\nWorkspaceNames=\"1\", \"2\"\n");
    d.Set("ICEWM_PRIVCFG", d.Home() + "/.icewm");
    return {"icewm"};
}

QStringList Kwin(PrivateDesktop& d, Side)
{
    d.Write(".config/kwinrc", "[Desktops]\nNumber=2\nRows=1\n[Compositing]\nEnabled=false\n");
    d.Set("KWIN_COMPOSE", "N");
    d.Set("QT_QPA_PLATFORM", "xcb");
    return {"kwin_x11"};
}

QStringList Trayer(PrivateDesktop&, Side edge)
{
    return {"trayer",
            "--edge",
            Position(edge, "bottom", "top"),
            "--align",
            "right",
            "--widthtype",
            "pixel",
            "--width",
            "200",
            "--heighttype",
            "pixel",
            "--height",
            "24",
            "--SetDockType",
            "true",
            "--SetPartialStrut",
            "true",
            "--transparent",
            "false"};
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const Row kRows[] = {
    {"xfwm4_xfce4panel_bottom", Side::Bottom, TrayKind::StatusNotifier, true, "xfce4-panel", Xfwm4,
     XfcePanel, 1},
    {"xfwm4_xfce4panel_top", Side::Top, TrayKind::StatusNotifier, true, "xfce4-panel", Xfwm4,
     XfcePanel, 2},
    {"openbox_tint2_bottom", Side::Bottom, TrayKind::XEmbed, false, "tint2", Openbox, Tint2},
    {"openbox_tint2_top", Side::Top, TrayKind::XEmbed, false, "tint2", Openbox, Tint2},
    {"openbox_lxpanel_bottom", Side::Bottom, TrayKind::XEmbed, false, "lxpanel", Openbox, Lxpanel},
    {"openbox_lxpanel_top", Side::Top, TrayKind::XEmbed, false, "lxpanel", Openbox, Lxpanel},
    {"fluxbox_bottom", Side::Bottom, TrayKind::XEmbed, false, "", Fluxbox, nullptr},
    {"fluxbox_top", Side::Top, TrayKind::XEmbed, false, "", Fluxbox, nullptr},
    {"icewm_bottom", Side::Bottom, TrayKind::XEmbed, false, "", Icewm, nullptr},
    {"icewm_top", Side::Top, TrayKind::XEmbed, false, "", Icewm, nullptr},
    {"kwin_trayer_bottom", Side::Bottom, TrayKind::XEmbed, true, "trayer", Kwin, Trayer},
    {"kwin_trayer_top", Side::Top, TrayKind::XEmbed, true, "trayer", Kwin, Trayer},
    {"kwin_alone", Side::Bottom, TrayKind::None, true, "", Kwin, nullptr},
};

QList<qint64> RootCardinals(const QString& name)
{
    QList<qint64> values;
    for (const QString& part :
         Desktop::Run("xprop", {"-root", name}).section('=', 1).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = part.trimmed().toLongLong(&ok);
        if (ok)
            values << v;
    }
    return values;
}

// The work area of one desktop as the window manager publishes it.
QRect WorkAreaOf(int desktop)
{
    const QList<qint64> area = RootCardinals("_NET_WORKAREA");
    if (area.size() < 4 * (desktop + 1))
        return {};
    const int at = 4 * desktop;
    return QRect(int(area[at]), int(area[at + 1]), int(area[at + 2]), int(area[at + 3]));
}

bool WindowManagerRuns()
{
    return Desktop::Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

// How far the work area reserves in from the edge.
int Reserved(Side edge)
{
    const QRect work = WorkAreaOf(0);
    if (work.isEmpty())
        return 0;
    return edge == Side::Bottom ? RootHeight - 1 - work.bottom() : work.top();
}

// The window manager's frame around a client, or the panel itself when it has none.
QRect Outer(quint32 window)
{
    return Desktop::Geometry(Desktop::Frame(window)).value_or(QRect());
}

QString Text(const QRect& r)
{
    return QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

class DesktopRow : public testing::TestWithParam<Row>
{
  protected:
    void SetUp() override
    {
        const Row& row = GetParam();
        ASSERT_EQ(desktop.StartX(), "");
        if (row.bus) {
            ASSERT_EQ(desktop.StartBus(), "");
        }
        const QStringList wm = row.wm(desktop, row.edge);
        ASSERT_TRUE(desktop.Start(wm[0], wm.mid(1))) << wm[0].toStdString() << " did not start";
        ASSERT_TRUE(Desktop::WaitFor(WindowManagerRuns, 60s))
            << wm[0].toStdString() << " never took the screen\n"
            << desktop.Log().toStdString();
        // Two desktops at least, to switch between.
        if (!Desktop::WaitFor([] { return RootCardinals("_NET_NUMBER_OF_DESKTOPS").value(0) >= 2; },
                              5s))
            Desktop::Run("wmctrl", {"-n", "2"});
        ASSERT_TRUE(Desktop::WaitFor(
            [] { return RootCardinals("_NET_NUMBER_OF_DESKTOPS").value(0) >= 2; }, 20s))
            << "the window manager keeps a single desktop";
        if (row.panel)
            StartPanel();
        if (row.tray == TrayKind::None) {
            // Nothing reserves a band yet; a window manager may publish no work area until then.
            work0 = WorkAreaOf(0).isValid() ? WorkAreaOf(0) : QRect(0, 0, RootWidth, RootHeight);
            return;
        }
        ASSERT_TRUE(Desktop::WaitFor([&] { return Reserved(row.edge) > 0; }, 60s))
            << "the panel or toolbar never reserved its band\n"
            << desktop.Log().toStdString();
        work0 = WorkAreaOf(0);
        panelRect = PanelRect();
        ASSERT_FALSE(panelRect.isEmpty());
    }

    void StartPanel()
    {
        const Row& row = GetParam();
        const QStringList command = row.panel(desktop, row.edge);
        panel = desktop.Start(command[0], command.mid(1));
        ASSERT_TRUE(panel) << command[0].toStdString() << " did not start";
        ASSERT_TRUE(Desktop::WaitFor(
            [&] {
                const quint32 client = Desktop::ClientOfClass(row.panelClass);
                return client != 0 && Reserved(row.edge) > 0 && !Outer(client).isEmpty();
            },
            60s))
            << command[0].toStdString() << " never showed\n"
            << desktop.Log().toStdString();
    }

    // The dock windows of other clients on screen: panels, with a strut or without.
    QList<QRect> Docks() const
    {
        QList<QRect> docks;
        for (quint32 client : Desktop::Clients())
            if (client != ticker && Desktop::HasWindowType(client, "_NET_WM_WINDOW_TYPE_DOCK") &&
                Desktop::IsViewable(client))
                docks << Outer(client);
        return docks;
    }

    // Where the panel or the window manager's own toolbar is.
    QRect PanelRect() const
    {
        const Row& row = GetParam();
        if (!row.panelClass.isEmpty())
            return Outer(Desktop::ClientOfClass(row.panelClass));
        // A toolbar that is no client shows only in the work area.
        if (row.edge == Side::Bottom)
            return QRect(QPoint(0, work0.bottom() + 1), QPoint(RootWidth - 1, RootHeight - 1));
        return QRect(QPoint(0, 0), QPoint(RootWidth - 1, work0.top() - 1));
    }

    void StartProgram()
    {
        site.SetHeadlines({{"Quarterly results beat every forecast", "http://127.0.0.1:9/1"}});
        profile.SetSessionBus(desktop.Bus().isEmpty() ? "disabled:" : desktop.Bus());
        ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
        zarvane = std::make_unique<ZarvaneProcess>(profile);
        ASSERT_TRUE(zarvane->Start());
        ticker = zarvane->WaitForTickerWindow(30s);
        ASSERT_NE(ticker, 0u) << zarvane->Output().constData();
        ASSERT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(ticker); }, 20s));
    }

    QRect Band() const { return Desktop::Geometry(ticker).value_or(QRect()); }

    bool BandBecomes(const std::function<bool(const QRect&)>& wanted)
    {
        return Desktop::WaitFor([&] { return wanted(Band()); }, 20s);
    }

    // A popup menu of the program on screen: an override-redirect window straight on the root
    // (an embedded tray icon is override-redirect too, but inside its tray).
    quint32 OpenMenu() const
    {
        for (quint32 window : Desktop::AllWindowsOfPid(zarvane->Pid())) {
            if (Desktop::IsOverrideRedirect(window) && Desktop::IsViewable(window) &&
                Desktop::Frame(window) == window)
                return window;
        }
        return 0;
    }

    // The program's icon, embedded in an XEmbed tray.
    QRect TrayIcon() const
    {
        const quint32 own = Desktop::Frame(ticker);
        for (quint32 window : Desktop::AllWindowsOfPid(zarvane->Pid())) {
            const quint32 frame = Desktop::Frame(window);
            if (frame != window && frame != own && Desktop::IsViewable(window))
                return Desktop::Geometry(window).value_or(QRect());
        }
        return {};
    }

    // The program's windows as the X tools see them, for failure messages.
    QString Windows() const
    {
        QString text;
        for (quint32 window : Desktop::AllWindowsOfPid(zarvane->Pid()))
            text += QString("0x%1 %2 viewable %3 override %4 frame 0x%5\n")
                        .arg(window, 0, 16)
                        .arg(Text(Desktop::Geometry(window).value_or(QRect())))
                        .arg(Desktop::IsViewable(window))
                        .arg(Desktop::IsOverrideRedirect(window))
                        .arg(Desktop::Frame(window), 0, 16);
        return text;
    }

    void Choose(int entry)
    {
        const QRect band = Band();
        quint32 menu = 0;
        // A click the desktop swallowed while it settled is tried again, as a person would.
        for (int attempt = 0; attempt < 3 && menu == 0; ++attempt) {
            Desktop::MoveMouse(960, 500);
            Desktop::Click(band.center().x() + 300, band.center().y(), 3);
            Desktop::WaitFor([&] { return (menu = OpenMenu()) != 0; }, 5s);
        }
        ASSERT_NE(menu, 0u) << "no menu opened on the strip at " << Text(band).toStdString() << "\n"
                            << Windows().toStdString() << zarvane->Output().constData();
        const QRect area = Desktop::Geometry(menu).value_or(QRect());
        Desktop::MoveMouse(area.left() > 200 ? 50 : 1800, 500);
        for (int step = 0; step <= entry; ++step)
            Desktop::Key("Down");
        Desktop::Key("Return");
        ASSERT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(menu); }, 15s));
    }

    // The program's StatusNotifierItem as the host's watcher lists it: the bus name it
    // registered under, empty when none.
    QString StatusNotifierItem(QDBusConnection& bus) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher",
                                                          "/StatusNotifierWatcher",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get.setArguments(
            {QString("org.kde.StatusNotifierWatcher"), QString("RegisteredStatusNotifierItems")});
        const QDBusMessage reply = bus.call(get, QDBus::Block, 15000);
        const QStringList items =
            reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
        for (const QString& item : items) {
            const QString name = item.section('/', 0, 0);
            if (bus.interface()->servicePid(name).value() == quint32(zarvane->Pid()))
                return name;
        }
        return {};
    }

    QDBusMessage CallItem(QDBusConnection& bus, const QString& item, const QString& method,
                          const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(item, "/StatusNotifierItem",
                                                           "org.kde.StatusNotifierItem", method);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, 15000);
    }

    void ShowFromTheTray(QDBusConnection* bus)
    {
        if (GetParam().tray == TrayKind::None) {
            // Without a tray the way back is to start the program again.
            ZarvaneProcess second(profile);
            ASSERT_TRUE(second.Start());
            EXPECT_TRUE(second.WaitForExit(30s)) << "the second start did not end";
            EXPECT_EQ(second.ExitCode(), 0) << second.Output().constData();
            return;
        }
        for (int attempt = 0; attempt < 3 && !Desktop::IsViewable(ticker); ++attempt) {
            if (GetParam().tray == TrayKind::XEmbed) {
                QRect icon;
                ASSERT_TRUE(Desktop::WaitFor([&] { return !(icon = TrayIcon()).isEmpty(); }, 20s));
                Desktop::Click(icon.center().x(), icon.center().y(), 1);
            } else {
                // The host's left click on a StatusNotifierItem.
                const QDBusMessage reply = CallItem(*bus, StatusNotifierItem(*bus), "Activate",
                                                    {QVariant(0), QVariant(0)});
                ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage)
                    << reply.errorMessage().toStdString();
            }
            Desktop::WaitFor([&] { return Desktop::IsViewable(ticker); }, 5s);
        }
    }

    void ExpectTheExportedMenu(QDBusConnection& bus)
    {
        const QString item = StatusNotifierItem(bus);
        ASSERT_FALSE(item.isEmpty());
        QDBusMessage get = QDBusMessage::createMethodCall(item, "/StatusNotifierItem",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get.setArguments({QString("org.kde.StatusNotifierItem"), QString("Menu")});
        const QDBusMessage menu = bus.call(get, QDBus::Block, 15000);
        ASSERT_EQ(menu.type(), QDBusMessage::ReplyMessage) << menu.errorMessage().toStdString();
        const QString path = menu.arguments()
                                 .value(0)
                                 .value<QDBusVariant>()
                                 .variant()
                                 .value<QDBusObjectPath>()
                                 .path();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_NE(path, "/NO_DBUSMENU");

        QDBusMessage layout =
            QDBusMessage::createMethodCall(item, path, "com.canonical.dbusmenu", "GetLayout");
        layout.setArguments({0, -1, QStringList{"label"}});
        const QDBusMessage reply = bus.call(layout, QDBus::Block, 15000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The labels sit deep in the reply; its text form shows them all.
        const QString text =
            Desktop::Run("dbus-send", {"--bus=" + desktop.Bus(), "--print-reply", "--dest=" + item,
                                       path, "com.canonical.dbusmenu.GetLayout", "int32:0",
                                       "int32:-1", "array:string:label"});
        for (const char* label :
             {"_Pause Ticker", "Dock ticker at", "_Hide ticker", "Se_ttings ..", "_Exit"})
            EXPECT_TRUE(text.contains(label)) << label << " not in the exported menu\n"
                                              << text.toStdString();

        // A host that asks for the menu by a call gets its answer at once.
        const QDBusMessage context =
            CallItem(bus, item, "ContextMenu", {QVariant(960), QVariant(540)});
        EXPECT_EQ(context.type(), QDBusMessage::ReplyMessage)
            << context.errorMessage().toStdString();
        quint32 shown = 0;
        if (Desktop::WaitFor([&] { return (shown = OpenMenu()) != 0; }, 5s)) {
            Desktop::Key("Escape");
            EXPECT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(shown); }, 10s));
        }
    }

    PrivateDesktop desktop;
    QProcess* panel = nullptr;
    QRect work0;
    QRect panelRect;
    NewsSite site;
    ZarvaneProfile profile;
    std::unique_ptr<ZarvaneProcess> zarvane;
    quint32 ticker = 0;
};

TEST_P(DesktopRow, TheStripLivesBesideThePanel)
{
    const Row& row = GetParam();
    // Every dock window is a panel, whether it reserves a strut or not (xfce's launcher).
    QList<QRect> docks;
    Desktop::WaitFor([&] { return (docks = Docks()).size() >= row.docks; }, 20s);
    ASSERT_GE(docks.size(), row.docks) << "the panels did not all show";
    StartProgram();
    if (HasFatalFailure())
        return;
    const bool panelAtBottom = row.edge == Side::Bottom && !panelRect.isNull();
    const bool panelAtTop = row.edge == Side::Top && !panelRect.isNull();
    int bottomEdge = panelAtBottom ? panelRect.top() - 1 : RootHeight - 1;
    const int topEdge = panelAtTop ? panelRect.bottom() + 1 : 0;
    for (const QRect& dock : std::as_const(docks))
        if (dock.bottom() == RootHeight - 1)
            bottomEdge = std::min(bottomEdge, dock.top() - 1);

    // Docked at the bottom, beside the panels and clear of the tray icon.
    ASSERT_TRUE(BandBecomes([&](const QRect& b) { return b.bottom() == bottomEdge; }))
        << "band " << Text(Band()).toStdString() << ", panel " << Text(panelRect).toStdString();
    const QRect bottom = Band();
    EXPECT_EQ(bottom.width(), RootWidth);
    EXPECT_FALSE(bottom.intersects(panelRect));
    for (const QRect& dock : Docks())
        EXPECT_FALSE(bottom.intersects(dock)) << "covers the panel at " << Text(dock).toStdString();
    std::unique_ptr<QDBusConnection> bus;
    if (row.tray == TrayKind::XEmbed) {
        QRect icon;
        ASSERT_TRUE(Desktop::WaitFor([&] { return !(icon = TrayIcon()).isEmpty(); }, 30s))
            << "the tray never embedded the icon";
        EXPECT_FALSE(bottom.intersects(icon)) << "icon " << Text(icon).toStdString();
    } else if (row.tray == TrayKind::StatusNotifier) {
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(desktop.Bus(), QString("row-") + row.name));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(Desktop::WaitFor([&] { return !StatusNotifierItem(*bus).isEmpty(); }, 30s))
            << "no StatusNotifierItem of the program on the bus";
        ExpectTheExportedMenu(*bus);
    }
    EXPECT_TRUE(Desktop::WaitFor([&] { return WorkAreaOf(0).bottom() + 1 == bottom.top(); }, 20s))
        << "work area " << Text(WorkAreaOf(0)).toStdString();

    // A maximised window ends at the band.
    QProcess other;
    other.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    other.start("xmessage", {"-geometry", "300x200+100+100", "-name", "zarvane-row-other", "o"});
    ASSERT_TRUE(other.waitForStarted());
    quint32 client = 0;
    ASSERT_TRUE(Desktop::WaitFor(
        [&] { return (client = Desktop::ClientOfClass("zarvane-row-other")) != 0; }, 20s));
    Desktop::Run("wmctrl", {"-i", "-r", QString("0x%1").arg(client, 0, 16), "-b",
                            "add,maximized_vert,maximized_horz"});
    // Its content ends at the band; some window managers push the frame's border under it.
    auto endsAtTheBand = [&] {
        const QRect content = Desktop::Geometry(client).value_or(QRect());
        const int reach = std::max(Outer(client).bottom(), content.bottom());
        return content.bottom() < bottom.top() && reach + 1 >= bottom.top() &&
               content.top() >= topEdge;
    };
    EXPECT_TRUE(Desktop::WaitFor(endsAtTheBand, 20s))
        << "maximised " << Text(Outer(client)).toStdString() << ", content "
        << Text(Desktop::Geometry(client).value_or(QRect())).toStdString();
    other.kill();
    other.waitForFinished();

    // The panel goes and comes back: the strip follows it both ways.
    if (panel && panelAtBottom) {
        PrivateDesktop::Stop(panel);
        EXPECT_TRUE(BandBecomes([](const QRect& b) { return b.bottom() == RootHeight - 1; }))
            << "with the panel gone: " << Text(Band()).toStdString();
        StartPanel();
        const QRect again = PanelRect();
        EXPECT_TRUE(BandBecomes([&](const QRect& b) { return b.bottom() + 1 == again.top(); }))
            << "with the panel back: " << Text(Band()).toStdString();
        ASSERT_TRUE(BandBecomes([&](const QRect& b) { return b == bottom; }));
    }

    // Top and back, twice, without walking.
    for (int round = 0; round < 2; ++round) {
        Choose(Dock);
        ASSERT_TRUE(BandBecomes([&](const QRect& b) { return b.top() == topEdge; }))
            << "at the top: " << Text(Band()).toStdString();
        EXPECT_FALSE(Band().intersects(panelRect));
        EXPECT_TRUE(Desktop::WaitFor(
            [&] {
                const QRect work = WorkAreaOf(0);
                return work.top() == Band().bottom() + 1 && work.bottom() == work0.bottom();
            },
            20s))
            << "work area " << Text(WorkAreaOf(0)).toStdString();
        if (panel && panelAtTop && round == 0) {
            PrivateDesktop::Stop(panel);
            EXPECT_TRUE(BandBecomes([](const QRect& b) { return b.top() == 0; }))
                << "with the panel gone: " << Text(Band()).toStdString();
            StartPanel();
            EXPECT_TRUE(BandBecomes([&](const QRect& b) { return b.top() == topEdge; }))
                << "with the panel back: " << Text(Band()).toStdString();
        }
        Choose(Dock);
        ASSERT_TRUE(BandBecomes([&](const QRect& b) { return b == bottom; }))
            << "back at the bottom: " << Text(Band()).toStdString();
    }

    // Hidden and shown again from the tray, twice, it is on every desktop.
    for (int round = 0; round < 2; ++round) {
        Choose(ShowHide);
        ASSERT_TRUE(Desktop::WaitFor([&] { return !Desktop::IsViewable(ticker); }, 20s));
        ShowFromTheTray(bus.get());
        ASSERT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(ticker); }, 20s))
            << "the tray did not show the strip again";
        EXPECT_TRUE(BandBecomes([&](const QRect& b) { return b == bottom; }));
    }
    EXPECT_TRUE(Desktop::WaitFor(
        [&] {
            return Desktop::CardinalList(ticker, "_NET_WM_DESKTOP") == QList<qint64>{0xFFFFFFFF};
        },
        20s))
        << "desktop " << Desktop::Property(ticker, "_NET_WM_DESKTOP").toStdString();
    Desktop::Run("wmctrl", {"-s", "1"});
    EXPECT_TRUE(
        Desktop::WaitFor([] { return RootCardinals("_NET_CURRENT_DESKTOP").value(0) == 1; }, 20s));
    EXPECT_TRUE(Desktop::WaitFor([&] { return Desktop::IsViewable(ticker); }, 20s))
        << "the strip is not on the second desktop";
    if (WorkAreaOf(1).isValid()) {
        EXPECT_TRUE(
            Desktop::WaitFor([&] { return WorkAreaOf(1).bottom() + 1 == bottom.top(); }, 20s))
            << "the second desktop's work area " << Text(WorkAreaOf(1)).toStdString();
    }
    Desktop::Run("wmctrl", {"-s", "0"});
    EXPECT_TRUE(
        Desktop::WaitFor([] { return RootCardinals("_NET_CURRENT_DESKTOP").value(0) == 0; }, 20s));

    // Exit gives the band back.
    Choose(Exit);
    EXPECT_TRUE(zarvane->WaitForExit(20s)) << "still running after Exit";
    EXPECT_TRUE(Desktop::WaitFor([&] { return WorkAreaOf(0) == work0; }, 20s))
        << "work area " << Text(WorkAreaOf(0)).toStdString() << ", before "
        << Text(work0).toStdString();

    // A close request from the window manager, or asked of it as a taskbar does, ends the
    // program as Exit does, on the rows with the panel at the bottom.
    if (row.edge != Side::Bottom)
        return;
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        StartProgram();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BandBecomes([&](const QRect& b) { return b == bottom; }))
            << Text(Band()).toStdString();
        ASSERT_TRUE(Desktop::Close(ticker, way)) << "the X server refused the request";
        ASSERT_TRUE(zarvane->WaitForExit(20s)) << "still running after the close request\n"
                                               << zarvane->Output().constData();
        EXPECT_TRUE(zarvane->ExitedNormally());
        EXPECT_EQ(zarvane->ExitCode(), 0) << zarvane->Output().constData();
        EXPECT_TRUE(Desktop::WaitFor([&] { return WorkAreaOf(0) == work0; }, 20s))
            << "work area " << Text(WorkAreaOf(0)).toStdString() << ", before "
            << Text(work0).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopRow, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
