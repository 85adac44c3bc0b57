// The feed reader beside another feed parser's expected output: for each feed of a folder, the
// titles and links the reader gives are set against those of a JSON file of the same name in a
// second folder ({"feed": {"items": [{"title": ..., "link": ...}, ...]}}, or the same without
// "feed"). Prints each disagreement and the counts; the data stays outside the tree.
//
//   feed_comparison INPUT_DIR EXPECTED_DIR
//
// What the program shows differently by design is set aside before comparing: headlines are
// upper-cased with their blanks collapsed, and links are fully percent-encoded. A file has no
// address of its own, so each feed is read as if fetched from https://feeds.invalid/<file name>
// and relative links on both sides are resolved against that.

#include "news/FeedReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

#include <cstdio>

namespace {

struct Counts
{
    int items = 0;
    int titlesAgree = 0;
    int linksAgree = 0;
};

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

// An expected file is JSON; one not in UTF-8 is taken as Latin-1.
QJsonArray expectedItems(const QByteArray& bytes, QString* error)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return {};
    }
    const QJsonObject root = document.object();
    const QJsonObject feed = root.contains(u"feed") ? root[u"feed"].toObject() : root;
    return feed[u"items"].toArray();
}

QString title(const QJsonValue& value)
{
    return value.toString().simplified().toUpper();
}

QString link(const QJsonValue& value, const QUrl& base)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QString() : base.resolved(QUrl(text)).toString(QUrl::FullyEncoded);
}

void compare(const QString& name, const QByteArray& body, const QJsonArray& expected,
             Counts& counts)
{
    const QUrl base(QStringLiteral("https://feeds.invalid/") + name);
    const FeedReadResult read = ReadFeed(body, base);
    if (!read.wellFormed)
        print(QStringLiteral("%1: not read: %2\n").arg(name, read.error));
    // The reader leaves out items without a title; the peer's are matched past them.
    qsizetype ours = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject item = expected[i].toObject();
        const QString peerTitle = title(item[u"title"]);
        const QString peerLink = link(item[u"link"], base);
        ++counts.items;
        FeedItem mine;
        if (!peerTitle.isEmpty() && ours < read.items.size())
            mine = read.items[ours++];
        const QString where = QStringLiteral("%1 #%2").arg(name).arg(i + 1);
        if (mine.title == peerTitle)
            ++counts.titlesAgree;
        else
            print(QStringLiteral("%1 title\n  ours: %2\n  peer: %3\n")
                      .arg(where, mine.title, peerTitle));
        if (mine.link == peerLink)
            ++counts.linksAgree;
        else
            print(QStringLiteral("%1 link\n  ours: %2\n  peer: %3\n")
                      .arg(where, mine.link, peerLink));
    }
    if (ours < read.items.size())
        print(QStringLiteral("%1: %2 more items than the peer's\n")
                  .arg(name)
                  .arg(read.items.size() - ours));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: feed_comparison INPUT_DIR EXPECTED_DIR\n", stderr);
        return 2;
    }
    const QDir inputs(QFile::decodeName(argv[1]));
    const QDir expectations(QFile::decodeName(argv[2]));
    Counts counts;
    int feeds = 0;
    for (const QFileInfo& input : inputs.entryInfoList(QDir::Files, QDir::Name)) {
        QFile expectedFile(
            expectations.filePath(input.completeBaseName() + QStringLiteral(".json")));
        if (!expectedFile.open(QIODevice::ReadOnly)) {
            print(QStringLiteral("%1: no expected output, left out\n").arg(input.fileName()));
            continue;
        }
        QFile feed(input.filePath());
        if (!feed.open(QIODevice::ReadOnly)) {
            print(QStringLiteral("%1: %2\n").arg(input.fileName(), feed.errorString()));
            return 1;
        }
        QString error;
        const QJsonArray expected = expectedItems(expectedFile.readAll(), &error);
        if (!error.isEmpty()) {
            print(QStringLiteral("%1: %2\n").arg(expectedFile.fileName(), error));
            return 1;
        }
        compare(input.fileName(), feed.readAll(), expected, counts);
        ++feeds;
    }
    print(QStringLiteral("%1 feeds, %2 items: %3 titles agree, %4 disagree; %5 links agree, %6 "
                         "disagree\n")
              .arg(feeds)
              .arg(counts.items)
              .arg(counts.titlesAgree)
              .arg(counts.items - counts.titlesAgree)
              .arg(counts.linksAgree)
              .arg(counts.items - counts.linksAgree));
    return 0;
}
