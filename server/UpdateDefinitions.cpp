#include "server/UpdateDefinitions.h"

#include "core/NewsSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kReaderMarks[] = {"[end]",           "[url",          "[updateurl]", "[message]",
                                    "[newversionurl]", "[contactemail]"};

QByteArray ReadFile(const QString& path, QStringList* problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems->append(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
        return {};
    }
    return file.readAll();
}

QByteArray WithServer(QByteArray text, const QByteArray& serverUrl)
{
    return text.replace("${SERVER}", serverUrl);
}

// Line breaks of any style become CR LF, the update file's own.
QByteArray CrLfLines(const QByteArray& text)
{
    QByteArray lf = text;
    lf.replace("\r\n", "\n").replace('\r', '\n');
    return lf.replace("\n", "\r\n");
}

void ReadConf(const QString& path, const QByteArray& serverUrl, UpdateDefinitions* defs,
              QStringList* problems)
{
    const QList<QByteArray> lines = ReadFile(path, problems).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        const int eq = line.indexOf('=');
        if (eq < 0) {
            problems->append(where + QStringLiteral(": expected name = value"));
            continue;
        }
        const QByteArray name = line.left(eq).trimmed().toLower();
        const QByteArray value = WithServer(line.mid(eq + 1).trimmed(), serverUrl);
        if (name == "maxage") {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (ok && seconds >= 0)
                defs->MaxAgeSeconds = seconds;
            else
                problems->append(where + QStringLiteral(": maxage takes a number of seconds"));
            continue;
        }
        QByteArray* target = name == "updateurl"       ? &defs->UpdateUrl
                             : name == "newversionurl" ? &defs->NewVersionUrl
                             : name == "contactemail"  ? &defs->ContactEmail
                                                       : nullptr;
        if (!target) {
            problems->append(
                where + QStringLiteral(": unknown name \"%1\"").arg(QString::fromLatin1(name)));
            continue;
        }
        if (const QString problem = SectionBodyProblem(value, true); !problem.isEmpty()) {
            problems->append(where + QStringLiteral(": ") + problem);
            continue;
        }
        *target = value;
    }
}

void AppendSection(QByteArray* file, const QByteArray& header, const QByteArray& body)
{
    *file += '[' + header + "]\r\n" + body + "\r\n[end]\r\n";
}

} // namespace

QString SectionBodyProblem(const QByteArray& body, bool singleLine)
{
    if (singleLine && (body.contains('\r') || body.contains('\n')))
        return QStringLiteral("holds a line break");
    const QByteArray lower = body.toLower();
    for (const char* mark : kReaderMarks) {
        if (lower.contains(mark))
            return QStringLiteral("holds \"%1\", which the reader takes for a section mark")
                .arg(QLatin1String(mark));
    }
    return {};
}

bool IsCompleteRecord(const QByteArray& text)
{
    return text.count("@@") >= 9;
}

QString MarkerProblem(const QByteArray& record)
{
    // Fields 6 and 8: the listing's and the symbol page's markers, which the scraper refuses as
    // corrupted without a "~~". A feed source is read without markers.
    QList<QByteArray> parts;
    for (qsizetype at = 0, next; (next = record.indexOf("@@", at)) >= 0; at = next + 2)
        parts.append(record.mid(at, next - at));
    NewsSource source;
    source.Spare = parts.value(3);
    if (IsFeedSource(source))
        return {};
    for (const int field : {5, 7}) {
        if (field < parts.size() && !parts[field].contains("~~"))
            return QStringLiteral("the markers of field %1 hold no \"~~\"").arg(field + 1);
    }
    return {};
}

UpdateDefinitions UpdateDefinitions::Load(const QString& folder, const QByteArray& serverUrl,
                                          QStringList* problems)
{
    UpdateDefinitions defs;
    const QDir dir(folder);
    if (!dir.exists()) {
        problems->append(QStringLiteral("%1: no such folder").arg(folder));
        return defs;
    }
    const QStringList sources =
        dir.entryList({QStringLiteral("*.source")}, QDir::Files, QDir::Name);
    for (const QString& name : sources) {
        const QString path = dir.filePath(name);
        // A record is one line; a final line break of the file is no part of it.
        QByteArray record = ReadFile(path, problems);
        while (record.endsWith('\n') || record.endsWith('\r'))
            record.chop(1);
        record = WithServer(record, serverUrl);
        if (!IsCompleteRecord(record)) {
            problems->append(
                path + QStringLiteral(": not a complete record (nine fields, each ended by @@)"));
            continue;
        }
        if (const QString problem = SectionBodyProblem(record, true); !problem.isEmpty()) {
            problems->append(path + QStringLiteral(": ") + problem);
            continue;
        }
        if (const QString problem = MarkerProblem(record); !problem.isEmpty()) {
            problems->append(path + QStringLiteral(": ") + problem);
            continue;
        }
        if (defs.Records.size() == MaxRecords) {
            problems->append(path +
                             QStringLiteral(": left out, an installation keeps at most %1 sources")
                                 .arg(MaxRecords));
            continue;
        }
        defs.Records.append(record);
    }

    const QString messagePath = dir.filePath(QStringLiteral("message.txt"));
    if (QFileInfo::exists(messagePath)) {
        const QByteArray message =
            CrLfLines(WithServer(ReadFile(messagePath, problems), serverUrl).trimmed());
        if (const QString problem = SectionBodyProblem(message, false); !problem.isEmpty())
            problems->append(messagePath + QStringLiteral(": ") + problem);
        else
            defs.Message = message;
    }

    const QString confPath = dir.filePath(QStringLiteral("server.conf"));
    if (QFileInfo::exists(confPath))
        ReadConf(confPath, serverUrl, &defs, problems);
    return defs;
}

QByteArray UpdateDefinitions::UpdateFile() const
{
    QByteArray file;
    if (!UpdateUrl.isEmpty())
        AppendSection(&file, "updateurl", UpdateUrl);
    if (!Message.isEmpty())
        AppendSection(&file, "message", Message);
    // Without records the installation keeps the table it has.
    if (!Records.isEmpty()) {
        AppendSection(&file, "url", QByteArray::number(Records.size()));
        for (int i = 0; i < Records.size(); ++i)
            AppendSection(&file, "url" + QByteArray::number(i + 1), Records[i]);
    }
    if (!NewVersionUrl.isEmpty())
        AppendSection(&file, "newversionurl", NewVersionUrl);
    if (!ContactEmail.isEmpty())
        AppendSection(&file, "contactemail", ContactEmail);
    return file;
}
