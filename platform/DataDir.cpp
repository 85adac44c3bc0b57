#include "platform/DataDir.h"

#include <QCoreApplication>
#include <QDir>

QString DataDir()
{
    const QString overridden = qEnvironmentVariable("ZARVANE_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/zarvane");
}
