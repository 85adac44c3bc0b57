#pragma once

#include <QByteArray>
#include <QList>

// A listing page for the tests of marker sources: its headlines in a list, each linked to
// /story/ and its first three characters, and the markers that cut it.
inline const QByteArray kListPageMarkers =
    R"(<ul class="news">||~~</li></ul>||~~<li>||~~</a>||~~</li>||~~href=||"||~~">||~~)";

inline QByteArray ListPage(const QList<QByteArray>& items)
{
    QByteArray page = "<html><body><ul class=\"news\">";
    for (const QByteArray& item : items)
        page += "<li><a href=\"/story/" + item.left(3) + "\">" + item + "</a></li>";
    return page + "</ul></body></html>";
}
