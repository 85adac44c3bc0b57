#include "tools/SettingsTool.h"

#include "core/Opml.h"
#include "core/Settings.h"
#include "news/FeedCheck.h"
#include "news/HttpClient.h"
#include "platform/ProgramError.h"
#include "platform/SingleInstance.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"
#include "tools/SettingsText.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <optional>

namespace {

const char kUsage[] = QT_TRANSLATE_NOOP(
    "SettingsTool",
    "usage: zarvane-settings path | list | get NAME | set NAME VALUE | delete NAME | export |\n"
    "                        import [FILE|-] | init [CODE] |\n"
    "                        import-opml [--keep-credentials] FILE|- | export-opml |\n"
    "                        add-feed ADDRESS [NAME] | help\n"
    "The values are those of the settings key of the user's store; scrambled ones are shown and\n"
    "taken in plain text. Commands that write refuse while Zarvane runs.\n");

enum Status { Done = 0, Failed = 1, WrongUse = 2, Running = 3 };

QList<QByteArray> StoredNames()
{
    QList<QByteArray> names;
    int count = 0;
    OpenSettingsKey().EnumerateValues(names, count);
    return names;
}

// The store compares names without regard to case; this gives the name as it is stored.
std::optional<QByteArray> NameAsStored(const QByteArray& name)
{
    for (const QByteArray& stored : StoredNames()) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return std::nullopt;
}

// The value name is set while no key is in force, so it stays plain, as the program keeps it.
cRegistry ValueRegistry(const QByteArray& name)
{
    cRegistry registry = OpenSettingsKey();
    registry.setValueKey(name);
    if (IsScrambledValue(name))
        registry.setKeyValue(ScrambleKey());
    return registry;
}

QByteArray ReadPlain(const QByteArray& name)
{
    return ValueRegistry(name).Value();
}

void WritePlain(const QByteArray& name, const QByteArray& value)
{
    ValueRegistry(name).setValue(value);
}

QList<NamedValue> AllValues()
{
    QList<NamedValue> values;
    for (const QByteArray& name : StoredNames())
        values.append({name, ReadPlain(name)});
    return values;
}

class Tool
{
    Q_DECLARE_TR_FUNCTIONS(SettingsTool)

  public:
    Tool(QIODevice& input, QByteArray* out, QByteArray* err) : input_(input), out_(*out), err_(*err)
    {
    }

    int Run(const QList<QByteArray>& args)
    {
        const QByteArray command = args.value(0);
        const qsizetype n = args.size();
        if (command == "help" && n == 1) {
            out_ += tr(kUsage).toUtf8();
            return Done;
        }
        if (command == "path" && n == 1)
            return Path();
        if (command == "list" && n == 1)
            return List();
        if (command == "get" && n == 2)
            return Get(args[1]);
        if (command == "set" && n == 3)
            return Writing([&] { return Set(args[1], args[2]); });
        if (command == "delete" && n == 2)
            return Writing([&] { return Delete(args[1]); });
        if (command == "export" && n == 1)
            return Export();
        if (command == "import" && n <= 2)
            return Writing([&] { return Import(args.value(1, "-")); });
        if (command == "init" && n <= 2)
            return Writing([&] { return Init(args.value(1)); });
        if (command == "import-opml" && n == 2)
            return Writing([&] { return ImportOpml(args[1], false); });
        if (command == "import-opml" && n == 3 && args[1] == "--keep-credentials")
            return Writing([&] { return ImportOpml(args[2], true); });
        if (command == "export-opml" && n == 1)
            return ExportOpml();
        if (command == "add-feed" && (n == 2 || n == 3))
            return Writing([&] { return AddFeed(args[1], args.value(2)); });
        err_ += tr(kUsage).toUtf8();
        return WrongUse;
    }

  private:
    // The lock is held through the write, so the program cannot start in the middle of it.
    template <typename F> int Writing(F write)
    {
        SingleInstance lock;
        switch (lock.TryLock()) {
        case SingleInstance::Lock::Taken:
            return write();
        case SingleInstance::Lock::HeldByOther:
            err_ += "zarvane-settings: " +
                    tr("Zarvane is running and saves its settings when it exits; exit it first, "
                       "nothing was written")
                        .toUtf8() +
                    '\n';
            return Running;
        case SingleInstance::Lock::Unavailable:
            break;
        }
        return Fail(tr("cannot open the single-instance lock: %1, nothing was written")
                        .arg(lock.Problem())
                        .toUtf8());
    }

    static QByteArray NothingWritten(const QString& problem)
    {
        return tr("%1, nothing was written").arg(problem).toUtf8();
    }

    int Fail(const QByteArray& text)
    {
        err_ += "zarvane-settings: " + text + '\n';
        return Failed;
    }

    int Path()
    {
        out_ += QFile::encodeName(RegistryStore::DefaultPath()) + '\n';
        return Done;
    }

    int List()
    {
        for (const auto& [name, value] : AllValues())
            out_ += name + (IsScrambledValue(name) ? " " + tr("(scrambled)").toUtf8() : "") + ": " +
                    EscapeValue(value) + '\n';
        return Done;
    }

    int Get(const QByteArray& name)
    {
        const auto stored = NameAsStored(name);
        if (!stored)
            return Fail(tr("no value %1").arg(QString::fromLocal8Bit(name)).toUtf8());
        // A source name comes from the update server: raw, it could drive the terminal.
        out_ += EscapeValue(ReadPlain(*stored)) + '\n';
        return Done;
    }

    int Set(const QByteArray& name, const QByteArray& value)
    {
        if (!ReadByProgram(name))
            return Fail(tr("%1 is not a value the program reads (minutes, store size, mode and the "
                           "start options are packed in Flags), nothing was written")
                            .arg(QString::fromLocal8Bit(name))
                            .toUtf8());
        if (const QString problem = SettingValueProblem(name, value); !problem.isEmpty())
            return Fail(NothingWritten(problem));
        if (const QString problem = UnknownSources(name, value); !problem.isEmpty())
            return Fail(NothingWritten(problem));
        const NewsSourceTable before = StoredOwnFeeds();
        WritePlain(NameAsStored(name).value_or(name), value);
        ForgetRemovedOwnFeeds(before);
        WarnBeforeFirstRun(name);
        return Done;
    }

    // An id the store does not hold would be read as nothing at all.
    static QString UnknownSources(const QByteArray& name, const QByteArray& value)
    {
        if (name.compare(StoredName(Stored::SelectedSources), Qt::CaseInsensitive) != 0)
            return {};
        const QList<QByteArray> known = StoredSourceIds();
        QStringList unknown;
        for (const QByteArray& id : ParseSourceIds(value)) {
            if (!known.contains(id))
                unknown.append(QString::fromLatin1(id));
        }
        if (unknown.isEmpty())
            return {};
        return tr("no source has the id %1 (the sources are %2)")
            .arg(unknown.join(QLatin1String(", ")),
                 QString::fromLatin1(FormatSourceIds(known)).replace(u',', QLatin1String(", ")));
    }

    int Delete(const QByteArray& name)
    {
        const auto stored = NameAsStored(name);
        if (!stored)
            return Fail(tr("no value %1").arg(QString::fromLocal8Bit(name)).toUtf8());
        const NewsSourceTable before = StoredOwnFeeds();
        cRegistry registry = OpenSettingsKey();
        registry.setValueKey(*stored);
        registry.DeleteValue();
        ForgetRemovedOwnFeeds(before);
        return Done;
    }

    // A value written by hand may remove an own feed: what names it goes with it.
    static NewsSourceTable StoredOwnFeeds()
    {
        NewsSourceTable table;
        LoadOwnFeeds(table);
        return table;
    }

    int Export()
    {
        out_ += FormatSettingsText(AllValues());
        return Done;
    }

    // The whole of a file, or of the input for "-"; empty with a failure when it cannot be read.
    std::optional<QByteArray> ReadInput(const QByteArray& file, qint64 limit = -1)
    {
        if (file == "-")
            return limit < 0 ? input_.readAll() : input_.read(limit);
        QFile in(QFile::decodeName(file));
        if (!in.open(QIODevice::ReadOnly)) {
            Fail(file + ": " + in.errorString().toUtf8());
            return std::nullopt;
        }
        return limit < 0 ? in.readAll() : in.read(limit);
    }

    int Import(const QByteArray& file)
    {
        const std::optional<QByteArray> input = ReadInput(file);
        if (!input)
            return Failed;
        const QByteArray& text = *input;
        QString error;
        const auto values = ParseSettingsText(text, &error);
        if (!values)
            return Fail(file + ": " + NothingWritten(error));
        const NewsSourceTable before = StoredOwnFeeds();
        StoreTransaction transaction;
        for (const auto& [name, value] : *values)
            WritePlain(NameAsStored(name).value_or(name), value);
        transaction.Commit();
        ForgetRemovedOwnFeeds(before);
        return Done;
    }

    // The user's own feeds, added to those stored as far as they fit; user names and passwords in
    // their addresses only when asked for.
    int ImportOpml(const QByteArray& file, bool keepCredentials)
    {
        const std::optional<QByteArray> text = ReadInput(file, MaxOpmlBytes + 1);
        if (!text)
            return Failed;
        const OpmlRead opml = ReadOpml(*text);
        if (!opml.Error.isEmpty())
            return Fail(file + ": " + NothingWritten(opml.Error));
        Settings table;
        LoadOwnFeeds(table);
        const FeedImport import = ImportFeeds(table, opml.Feeds, keepCredentials);
        if (import.Added > 0)
            SaveOwnFeeds(table);
        out_ += FeedImportSummary(import).toUtf8() + '\n';
        return Done;
    }

    int ExportOpml()
    {
        NewsSourceTable table;
        LoadOwnFeeds(table);
        QList<FeedEntry> feeds;
        for (const NewsSource& feed : std::as_const(table.OwnFeeds))
            feeds.append(EntryOf(feed));
        out_ += WriteOpml(feeds);
        return Done;
    }

    // One feed of the user's own, from the feed's address or from a web page that names it; a page
    // that names several is refused with their addresses, since only the user knows which is meant.
    int AddFeed(const QByteArray& address, const QByteArray& name)
    {
        Settings settings;
        LoadSettings(settings);
        if (settings.OwnFeeds.size() >= MaxOwnFeeds)
            return Fail(
                NothingWritten(tr("Zarvane keeps at most %1 feeds of your own").arg(MaxOwnFeeds)));
        FeedEntry entry = CleanFeedEntry({name, address, {}});
        // The address first: without a name of its own the feed is named later, from what it is.
        if (const QString problem = FeedEntryProblem({"-", entry.Address, {}}); !problem.isEmpty())
            return Fail(NothingWritten(problem));
        if (const QString known = KnownFeed(settings, entry.Address); !known.isEmpty())
            return Fail(NothingWritten(known));

        HttpClient client;
        client.setProxy(settings.UseProxy, settings.ProxyAddress, settings.ProxyPort);
        FeedCheck check = CheckFeedResponse(client.Get(entry.Address));
        QString title;
        if (!check.Problem.isEmpty() && check.Offered.size() == 1) {
            // The page names one feed: that is the one meant.
            title = Printable(check.Offered[0].Title);
            entry.Address = CleanFeedEntry({{}, check.Offered[0].Address, {}}).Address;
            if (const QString known = KnownFeed(settings, entry.Address); !known.isEmpty())
                return Fail(NothingWritten(known));
            check = CheckFeedResponse(client.Get(entry.Address));
            check.Offered.clear();
        }
        if (check.Offered.size() > 1)
            return Fail(ManyFeeds(entry.Address, check.Offered));
        if (!check.Problem.isEmpty())
            return Fail(Shown(entry.Address).toUtf8() + ": " + NothingWritten(check.Problem));

        if (entry.Name.isEmpty())
            entry.Name =
                (title.isEmpty() ? QUrl::fromEncoded(entry.Address).host() : title).toUtf8();
        entry = CleanFeedEntry(entry);
        if (const QString problem = FeedEntryProblem(entry); !problem.isEmpty())
            return Fail(NothingWritten(problem));
        if (AddOwnFeed(settings, entry).isEmpty())
            return Fail(
                NothingWritten(tr("Zarvane keeps at most %1 feeds of your own").arg(MaxOwnFeeds)));
        SaveOwnFeeds(settings);
        out_ += tr("added %1 as OwnFeed%2: %3")
                    .arg(Printable(QString::fromUtf8(entry.Name)))
                    .arg(settings.OwnFeeds.size())
                    .arg(Shown(entry.Address))
                    .toUtf8() +
                '\n';
        return Done;
    }

    static QString KnownFeed(const NewsSourceTable& table, const QByteArray& address)
    {
        for (const NewsSource& feed : table.OwnFeeds) {
            if (feed.PageUrl == address)
                return tr("This feed is in the list already as %1")
                    .arg(Printable(QString::fromUtf8(feed.Name)));
        }
        return {};
    }

    static QByteArray ManyFeeds(const QByteArray& address, const QList<FeedLink>& offered)
    {
        QByteArray text = tr("%1 is a web page that names %2 feeds: give the address of the one "
                             "you mean, nothing was written")
                              .arg(Shown(address))
                              .arg(offered.size())
                              .toUtf8();
        for (const FeedLink& link : offered) {
            text += "\n  " + Shown(link.Address).toUtf8();
            if (!link.Title.isEmpty())
                text += "  " + Printable(link.Title).toUtf8();
        }
        return text;
    }

    // An address as it may be shown: a password the user gave with it stays out of sight.
    static QString Shown(const QByteArray& address)
    {
        return Printable(QUrl::fromEncoded(address).toDisplayString(QUrl::RemovePassword));
    }

    // A page's text as the terminal may show it: no control or format characters.
    static QString Printable(QString text)
    {
        for (QChar& c : text) {
            if (!c.isPrint() && !c.isSurrogate())
                c = u'?';
        }
        return text;
    }

    // The first-run defaults of the program, written as its own first save would write them,
    // apart from the values that are stored already.
    int Init(const QByteArray& code)
    {
        if (NameAsStored(StoredName(Stored::Flags))) {
            out_ += tr("settings exist already; nothing was written").toUtf8() + '\n';
            return Done;
        }
        Settings settings;
        if (!code.trimmed().isEmpty())
            settings.DistributionCode = code.trimmed().toUpper().leftJustified(10, ' ', true);
        SetDefaultSettings(settings);
        PackFlags(settings);
        StoreTransaction transaction;
        WritePlain(StoredName(Stored::Flags), settings.FlagsText);
        const NamedValue defaults[] = {{StoredName(Stored::UpdateSite), settings.UpdateSite},
                                       {StoredName(Stored::NewVersionURL), settings.NewVersionURL},
                                       {StoredName(Stored::ContactEmail), settings.ContactEmail}};
        for (const auto& [name, value] : defaults) {
            if (!NameAsStored(name))
                WritePlain(name, value);
        }
        transaction.Commit();
        return Done;
    }

    void WarnBeforeFirstRun(const QByteArray& name)
    {
        for (const Stored replaced :
             {Stored::UpdateSite, Stored::NewVersionURL, Stored::ContactEmail}) {
            if (name.compare(StoredName(replaced), Qt::CaseInsensitive) == 0 &&
                !NameAsStored(StoredName(Stored::Flags))) {
                err_ += "zarvane-settings: " +
                        tr("no settings are stored yet, so the program's first start puts its "
                           "default over %1; run 'zarvane-settings init' first")
                            .arg(QString::fromLocal8Bit(name))
                            .toUtf8() +
                        '\n';
                return;
            }
        }
    }

    QIODevice& input_;
    QByteArray& out_;
    QByteArray& err_;
};

} // namespace

QByteArray SettingsToolUsage()
{
    return QCoreApplication::translate("SettingsTool", kUsage).toUtf8();
}

int RunSettingsTool(const QList<QByteArray>& arguments, QIODevice& input, QByteArray* out,
                    QByteArray* err)
{
    try {
        return Tool(input, out, err).Run(arguments);
    } catch (const ProgramError& e) {
        *err += "zarvane-settings: " + e.Description.toUtf8() + '\n';
        return Failed;
    }
}
