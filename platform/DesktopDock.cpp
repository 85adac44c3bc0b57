#include "platform/DesktopDock.h"

#include <QWidget>

void DesktopDock::SetDeviceGeometry(QWidget& window, const QRect& rect)
{
    const qreal ratio = window.devicePixelRatioF();
    window.setGeometry(QRect(qRound(rect.x() / ratio), qRound(rect.y() / ratio),
                             qRound(rect.width() / ratio), qRound(rect.height() / ratio)));
}
