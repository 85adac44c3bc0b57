#include "platform/LinkOpener.h"

#include "platform/OpenUrl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>

#include <utility>

namespace {
const char* const kSchemes[] = {"http", "https", "mailto"};
}

LinkOpener::LinkOpener(QObject* parent) : QObject(parent)
{
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
}

LinkOpener::~LinkOpener()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void LinkOpener::Open(const QUrl& url)
{
    const QPointer<LinkOpener> self(this);
    RunDesktopOpener(url.toString(QUrl::FullyEncoded), [self, url](const QString& cause) {
        if (!self || std::exchange(self->told_, true))
            return;
        emit self->Failed(QCoreApplication::translate("OpenUrl", "%1 cannot be opened: %2.\nLinks "
                                                                 "open in the desktop's default "
                                                                 "browser; set one to open them.")
                              .arg(url.toDisplayString(), cause));
    });
}
