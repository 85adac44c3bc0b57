#include "help/PopupTexts.h"

#include <QList>

namespace {

void Keep(QMap<int, QString>& texts, int id, const QList<QByteArray>& lines)
{
    if (id < 0)
        return;
    texts.insert(id, QString::fromUtf8(lines.join('\n').trimmed()));
}

} // namespace

QMap<int, QString> ParsePopupTexts(const QByteArray& file)
{
    static const QByteArray marker = ".topic";
    QMap<int, QString> texts;
    int id = -1; // no topic open
    QList<QByteArray> lines;
    QByteArray normalized = file;
    normalized.replace("\r\n", "\n");
    for (const QByteArray& line : normalized.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(marker) &&
            (trimmed.size() == marker.size() || trimmed.at(marker.size()) == ' ' ||
             trimmed.at(marker.size()) == '\t')) {
            Keep(texts, id, lines);
            lines.clear();
            bool ok = false;
            const int number = trimmed.mid(marker.size()).trimmed().toInt(&ok);
            id = ok && number >= 0 ? number : -1;
            continue;
        }
        lines.append(line);
    }
    Keep(texts, id, lines);
    return texts;
}
