#include "tools/SettingsTool.h"

#include "core/OwnFeeds.h"
#include "tools/ToolProfile.h"

#include "Version.h"
#include "core/Settings.h"
#include "platform/SingleInstance.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST_F(Profile, ScrambledValuesAreShownAndTakenInPlainText)
{
    ASSERT_EQ(Run({"init"}), 0) << err_.constData();
    const QByteArray site = "http://127.0.0.1:4242/update.asp?version=";
    ASSERT_EQ(Run({"set", "UpdateSite", site}), 0) << err_.constData();
    EXPECT_TRUE(err_.isEmpty());
    const QByteArray raw = Raw("UpdateSite");
    ASSERT_EQ(raw.size(), site.size());
    for (int i = 0; i < site.size(); ++i)
        EXPECT_NE(raw[i], site[i]) << "position " << i;

    ASSERT_EQ(Run({"get", "updatesite"}), 0);
    EXPECT_EQ(out_, site + '\n');
    ASSERT_EQ(Run({"set", "ProxyAddress", "proxy.local"}), 0);
    EXPECT_EQ(Raw("ProxyAddress"), "proxy.local");
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_TRUE(out_.contains("UpdateSite (scrambled): " + site + '\n')) << out_.constData();
    EXPECT_TRUE(out_.contains("ProxyAddress: proxy.local\n"));
}

// What the tool writes is what the program reads at its next start.
TEST_F(Profile, TheProgramLoadsWhatTheToolWrote)
{
    ASSERT_EQ(Run({"init", "demo"}), 0);
    ASSERT_EQ(Run({"set", "UpdateSite", "http://127.0.0.1:4242/update.asp?version="}), 0);
    ASSERT_EQ(Run({"set", "UseProxy", "True"}), 0);
    ASSERT_EQ(Run({"set", "ProxyPort", "8888"}), 0);
    Settings settings;
    LoadSettings(settings);
    EXPECT_EQ(settings.UpdateSite, "http://127.0.0.1:4242/update.asp?version=");
    EXPECT_TRUE(settings.UseProxy);
    EXPECT_EQ(settings.ProxyPort, "8888");
    EXPECT_EQ(settings.DistributionCode, "DEMO      ");
    EXPECT_EQ(settings.MonitorMinutes, 1);
    EXPECT_EQ(settings.InstallationNumberK.size(), 10);
    EXPECT_EQ(settings.ContactEmail, ZARVANE_CONTACT_EMAIL);
}

// The sources read together are the store's own: an id it does not hold is refused by name.
TEST_F(Profile, SelectedSourcesTakesOnlyTheStoresSources)
{
    ASSERT_EQ(Run({"init"}), 0);
    ASSERT_EQ(Run({"set", "SelectedSources", "YF,FR"}), 0) << err_.constData();
    Settings settings;
    LoadSettings(settings);
    EXPECT_EQ(settings.SelectedSources, (QList<QByteArray>{"YF", "FR"}));
    ASSERT_EQ(settings.ReadSources().size(), 2);
    EXPECT_EQ(settings.ReadSources()[1]->Id, "FR");

    for (const QByteArray& wrong : {QByteArray("YF,ZZ,MW"), QByteArray("YF;FR")}) {
        EXPECT_EQ(Run({"set", "SelectedSources", wrong}), 1) << wrong.constData();
        EXPECT_TRUE(err_.contains("nothing was written")) << err_.constData();
        EXPECT_EQ(Raw("SelectedSources"), "YF,FR");
    }
    EXPECT_TRUE(err_.contains("separated by commas")) << err_.constData();
    Run({"set", "SelectedSources", "YF,ZZ,MW"});
    EXPECT_EQ(err_, "zarvane-settings: no source has the id ZZ (the sources are YF, MW, CN, FR, "
                    "EC, BE, SE), nothing was written\n");

    // An own feed is a source like the others; empty means the selected source alone.
    ASSERT_EQ(Run({"import-opml", "-"},
                  "<opml version=\"2.0\"><body><outline type=\"rss\" text=\"Rates\" "
                  "xmlUrl=\"https://bank.example/rates.xml\"/></body></opml>"),
              0)
        << err_.constData();
    ASSERT_EQ(Run({"set", "SelectedSources", "A0,YF"}), 0) << err_.constData();
    ASSERT_EQ(Run({"set", "SelectedSources", ""}), 0) << err_.constData();
    LoadSettings(settings);
    EXPECT_TRUE(settings.SelectedSources.isEmpty());
    ASSERT_EQ(settings.ReadSources().size(), 1);
    EXPECT_EQ(settings.ReadSources()[0], &settings.Selected());
}

TEST_F(Profile, InitKeepsWhatIsStoredAndRunsOnce)
{
    ASSERT_EQ(Run({"set", "ContactEmail", "me@example.invalid"}), 0);
    EXPECT_TRUE(err_.contains("init")) << "a value the first start would replace is warned about";
    ASSERT_EQ(Run({"init"}), 0);
    const QByteArray flags = Raw("Flags");
    EXPECT_EQ(flags.size(), 50);
    ASSERT_EQ(Run({"get", "ContactEmail"}), 0);
    EXPECT_EQ(out_, "me@example.invalid\n");
    ASSERT_EQ(Run({"init"}), 0);
    EXPECT_EQ(Raw("Flags"), flags);
}

TEST_F(Profile, ExportAndImportCarryAProgramSaveToAnotherProfile)
{
    Settings saved;
    LoadSettings(saved);
    saved.ProxyAddress = "proxy with blanks ";
    saved.NewsSourceCount = 1;
    saved.NewsSources.resize(2);
    ASSERT_TRUE(ParseNewsSource(
        saved, 1, "100@@01@@Wire@@@@http://h/news@@m~~@@http://h/q?s=##,@@m~~@@Unknown@@A||B||@@"));
    SaveSettings(saved);
    ASSERT_EQ(Run({"export"}), 0);
    const QByteArray text = out_;

    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    ASSERT_EQ(Run({"import"}, text), 0) << err_.constData();
    Settings loaded;
    LoadSettings(loaded);
    EXPECT_EQ(loaded.ProxyAddress, saved.ProxyAddress);
    EXPECT_EQ(loaded.FlagsText, saved.FlagsText);
    EXPECT_EQ(loaded.InstallationNumberK, saved.InstallationNumberK);
    ASSERT_EQ(loaded.NewsSourceCount, 1);
    EXPECT_EQ(loaded.NewsSources[1].PageUrl, "http://h/news");
    EXPECT_EQ(loaded.NewsSources[1].Symbols.value(1), "B");
}

TEST_F(Profile, ABadImportWritesNothing)
{
    ASSERT_EQ(Run({"set", "ProxyAddress", "before"}), 0);
    EXPECT_EQ(Run({"import"}, "ProxyAddress=after\nUseProxy=perhaps\n"), 1);
    EXPECT_TRUE(err_.contains("line 2")) << err_.constData();
    ASSERT_EQ(Run({"get", "ProxyAddress"}), 0);
    EXPECT_EQ(out_, "before\n");
    EXPECT_EQ(Run({"import", QFile::encodeName(config_.filePath("missing.txt"))}), 1);
}

// An update server can plant terminal escapes in a source's name; get shows them as list and
// export do.
TEST_F(Profile, GetEscapesWhatCouldDriveTheTerminal)
{
    const QByteArray planted = "100@@E1@@Wire\x1b]0;owned\x07\x9b"
                               "2J\r\n@@@@http://h/@@a~~@@@@@@@@";
    Settings settings;
    settings.NewsSourceCount = 1;
    settings.NewsSources.resize(2);
    SizeSymbols(settings.NewsSources[1]);
    ParseNewsSource(settings, 1, planted);
    SaveSettings(settings);
    ASSERT_EQ(Run({"get", "Site1"}), 0) << err_.constData();
    EXPECT_TRUE(out_.startsWith("100@@E1@@Wire\\x1b]0;owned\\x07\\x9b2J\\r\\n@@@@"))
        << out_.constData();
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_TRUE(out_.contains("Wire\\x1b]0;owned\\x07\\x9b2J\\r\\n@@")) << out_.constData();
    for (const char c : out_)
        EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int(c);
}

TEST_F(Profile, DeleteRemovesOnlyWhatExists)
{
    ASSERT_EQ(Run({"set", "ProxyAddress", "x"}), 0);
    EXPECT_EQ(Run({"delete", "proxyaddress"}), 0);
    EXPECT_EQ(Run({"get", "ProxyAddress"}), 1);
    EXPECT_EQ(Run({"delete", "ProxyAddress"}), 1);
    EXPECT_TRUE(err_.contains("no value ProxyAddress"));
}

// A name the program never reads would be a stray value: the packed settings live in Flags.
TEST_F(Profile, NamesThatTheProgramDoesNotReadAreRefused)
{
    for (const QByteArray name : {"NewsCacheSize", "MonitorMinutes", "Site0", "Site100", "Sites"}) {
        EXPECT_EQ(Run({"set", name, "12"}), 1) << name.constData();
        EXPECT_TRUE(err_.contains("not a value the program reads")) << name.constData();
        EXPECT_EQ(Run({"get", name}), 1) << name.constData();
    }
    EXPECT_EQ(Run({"set", "site12", "1@@2@@3@@4@@5@@6@@7@@8@@9@@"}), 0) << err_.constData();
    EXPECT_EQ(Run({"set", "Monitor", "HDMI-1"}), 0) << err_.constData();
}

TEST_F(Profile, WrongUseShowsTheUsage)
{
    const QList<QByteArray> cases[] = {
        {}, {"frobnicate"}, {"get"}, {"set", "OnlyName"}, {"list", "extra"}, {"import", "a", "b"}};
    for (const auto& arguments : cases) {
        EXPECT_EQ(Run(arguments), 2) << arguments.join(' ').constData();
        EXPECT_TRUE(err_.startsWith("usage: zarvane-settings"));
    }
}

TEST_F(Profile, AnUnusableStoreIsReportedNotOverwritten)
{
    const QString path = RegistryStore::DefaultPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_EQ(Run({"set", "ProxyAddress", "x"}), 1);
    EXPECT_TRUE(err_.startsWith("zarvane-settings: ")) << err_.constData();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray(4096, 'x'));
}

// Without a runtime folder the lock is in the user's own folder of the shared temporary one:
// a link planted there is never followed, so the file it names is not truncated.
TEST_F(Profile, APlantedLockLinkRefusesWritesAndTouchesNothing)
{
    QTemporaryDir temp;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString own = temp.filePath(QStringLiteral("zarvane-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkdir(own));
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile victim(temp.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("kept\n");
    victim.close();
    ASSERT_TRUE(QFile::link(victim.fileName(), own + "/zarvane.lock"));

    EXPECT_EQ(Run({"init"}), 1);
    EXPECT_TRUE(err_.contains("cannot open the single-instance lock")) << err_.constData();
    EXPECT_TRUE(err_.contains("nothing was written")) << err_.constData();
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "kept\n");
    EXPECT_FALSE(QFile::exists(RegistryStore::DefaultPath()));
    qputenv("TMPDIR", previousTemp);
}

// The real tool beside a running program: it reads, but it does not write.
TEST_F(Profile, WritesAreRefusedWhileTheProgramRuns)
{
    ASSERT_EQ(Run({"set", "ProxyAddress", "before"}), 0);
    SingleInstance program;
    ASSERT_EQ(program.TryLock(), SingleInstance::Lock::Taken);
    const auto tool = [](const QStringList& arguments, QByteArray* out) {
        QProcess process;
        process.start(ZARVANE_SETTINGS_EXE, arguments);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        *out = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitCode();
    };
    QByteArray out;
    for (const QStringList& write :
         {QStringList{"set", "ProxyAddress", "after"}, QStringList{"delete", "ProxyAddress"},
          QStringList{"import", "-"}, QStringList{"init"}}) {
        EXPECT_EQ(tool(write, &out), 3) << write.join(' ').toStdString();
        EXPECT_TRUE(out.contains("Zarvane is running")) << out.constData();
    }
    EXPECT_EQ(tool({"get", "ProxyAddress"}, &out), 0);
    EXPECT_EQ(out, "before\n");
}

TEST_F(Profile, OwnFeedsGoOutAndComeBackAsOpml)
{
    const QByteArray opml =
        R"(<?xml version="1.0"?><opml version="1.0"><body><outline text="Folder">)"
        R"(<outline text="Rates" type="rss" xmlUrl="https://bank.example/rates.xml"/>)"
        R"(<outline text="Quotes" xmlUrl="http://q.example/rss" )"
        R"(zarvaneSymbolUrl="http://q.example/rss?s=##"/></outline></body></opml>)";
    ASSERT_EQ(Run({"import-opml", "-"}, opml), 0) << err_.constData();
    EXPECT_EQ(out_, "2 feeds imported\n");
    ASSERT_EQ(Run({"import-opml", "-"}, opml), 0);
    EXPECT_EQ(out_, "0 feeds imported, 2 already in the list\n");
    ASSERT_EQ(Run({"get", "OwnFeedCount"}), 0);
    EXPECT_EQ(out_, "2\n");

    ASSERT_EQ(Run({"export-opml"}), 0);
    const QByteArray exported = out_;
    EXPECT_EQ(exported,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<opml version=\"2.0\">\n"
              "    <head>\n"
              "        <title>Zarvane feeds</title>\n"
              "    </head>\n"
              "    <body>\n"
              "        <outline type=\"rss\" text=\"Rates\" title=\"Rates\" "
              "xmlUrl=\"https://bank.example/rates.xml\"/>\n"
              "        <outline type=\"rss\" text=\"Quotes\" title=\"Quotes\" "
              "xmlUrl=\"http://q.example/rss\" zarvaneSymbolUrl=\"http://q.example/rss?s=##\"/>\n"
              "    </body>\n"
              "</opml>\n");

    // Into another profile: the same feeds.
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    QFile file(other.filePath("feeds.opml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exported);
    file.close();
    ASSERT_EQ(Run({"import-opml", QFile::encodeName(file.fileName())}), 0) << err_.constData();
    ASSERT_EQ(Run({"export-opml"}), 0);
    EXPECT_EQ(out_, exported);
    NewsSourceTable table;
    LoadOwnFeeds(table);
    ASSERT_EQ(table.OwnFeeds.size(), 2);
    EXPECT_EQ(table.OwnFeeds[1].SymbolPageUrl, "http://q.example/rss?s=##,");
}

TEST_F(Profile, OpmlCredentialsOnlyWhenAskedFor)
{
    const QByteArray opml =
        R"(<opml version="2.0"><body><outline text="P" xmlUrl="https://me:pw@p.example/f"/>)"
        R"(</body></opml>)";
    ASSERT_EQ(Run({"import-opml", "-"}, opml), 0) << err_.constData();
    EXPECT_EQ(out_, "1 feeds imported, 1 without the user name and password their address "
                    "carried\n");
    ASSERT_EQ(Run({"import-opml", "--keep-credentials", "-"}, opml), 0) << err_.constData();
    EXPECT_EQ(out_, "1 feeds imported\n");
    NewsSourceTable table;
    LoadOwnFeeds(table);
    ASSERT_EQ(table.OwnFeeds.size(), 2);
    EXPECT_EQ(table.OwnFeeds[0].PageUrl, "https://p.example/f");
    EXPECT_EQ(table.OwnFeeds[1].PageUrl, "https://me:pw@p.example/f");
}

TEST_F(Profile, AFileThatIsNoOpmlLeavesTheFeeds)
{
    ASSERT_EQ(Run({"import-opml", "-"},
                  R"(<opml><body><outline text="R" xmlUrl="https://r.example/f"/></body></opml>)"),
              0);
    EXPECT_EQ(Run({"import-opml", "-"}, "Name=Rates\nURL=https://x.example/\n"), 1);
    EXPECT_EQ(err_, "zarvane-settings: -: This is not an OPML file: Start tag expected. (line 1), "
                    "nothing was written\n");
    EXPECT_EQ(Run({"import-opml", QFile::encodeName(config_.filePath("missing.opml"))}), 1);
    EXPECT_TRUE(err_.contains("missing.opml"));
    NewsSourceTable table;
    LoadOwnFeeds(table);
    ASSERT_EQ(table.OwnFeeds.size(), 1);
    EXPECT_EQ(table.OwnFeeds[0].Name, "R");
    EXPECT_EQ(Run({"import-opml"}), 2);
}

TEST_F(Profile, TheOwnFeedValuesAreValuesTheProgramReads)
{
    EXPECT_EQ(Run({"set", "OwnFeedCount", "1"}), 0) << err_.constData();
    EXPECT_EQ(Run({"set", "OwnFeedCount", "many"}), 1);
    EXPECT_EQ(Run({"set", "OwnFeed1", "1@@A0@@Mine@@feed@@https://m.example/@@@@@@@@@@"}), 0);
    EXPECT_EQ(Run({"set", "OwnFeed1", "A0 Mine"}), 1);
    EXPECT_EQ(Run({"set", "OwnFeed100", "1@@A0@@Mine@@feed@@https://m.example/@@@@@@@@@@"}), 1);
    NewsSourceTable table;
    LoadOwnFeeds(table);
    ASSERT_EQ(table.OwnFeeds.size(), 1);
    EXPECT_EQ(table.OwnFeeds[0].PageUrl, "https://m.example/");
}

} // namespace
