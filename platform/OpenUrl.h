#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Opening addresses with the desktop's handler (xdg-open), never through a shell. Links that
// come from scraped pages are outside input, so only web and mail addresses are handed on.

// The web link of `link` when it is an absolute http or https address with a host and no user
// information, else an invalid QUrl.
QUrl WebLink(const QString& link);
// The web link a drag from a browser carries (its first address, else its text), as WebLink
// takes it; an empty text when it carries none.
class QMimeData;
QString DroppedWebLink(const QMimeData* data);

// Opens `link` in the browser when WebLink accepts it; false when it was refused or failed.
bool OpenWebLink(const QString& link);

// "mailto:" + address + "?subject=" + subject, with the address percent-encoded so that it
// cannot add further header fields or recipients.
QUrl MailLink(const QByteArray& address, const QByteArray& subject);
bool OpenMailLink(const QByteArray& address, const QByteArray& subject);

// Opens a file of the program's own (the help book) with the desktop's handler. When no handler
// can be started, or it ends with a failure, failed gets the cause, from the event loop.
void OpenLocalFile(const QString& path, std::function<void(const QString& cause)> failed);

// Runs xdg-open on `target` (an address or a file's URL), its output to the debug log; failed
// gets the cause when it cannot start or ends with a failure, from the event loop.
void RunDesktopOpener(const QString& target, std::function<void(const QString& cause)> failed);
