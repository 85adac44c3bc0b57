#pragma once

#include "news/NewsSource.h"

#include <QByteArray>

// The program's settings set: one instance, owned by the program and handed by reference to
// every part that reads or changes it. Texts are byte strings.
struct Settings : NewsSourceTable
{
    bool UseProxy = false;
    QByteArray ProxyAddress;
    QByteArray ProxyPort;
    bool RunAtStartup = true;
    qint16 MonitorMinutes = 1;
    qint16 NewsCacheSize = 10;
    bool TickerVisible = true;
    bool MakeVisible = true;
    QByteArray DistributionCode = QByteArray("100").leftJustified(10, ' ');
    QByteArray InstallationNumberK;
    QByteArray InstallationNumberS;
    bool MonitorAll = true;
    QByteArray UpdateSite;
    QByteArray NewVersionURL;
    QByteArray ContactEmail;
    QByteArray FlagsText; // the packed form between a packing and the next save
};
