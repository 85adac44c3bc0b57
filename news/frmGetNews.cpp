#include "news/frmGetNews.h"

#include "app/Settings.h"

frmGetNews::frmGetNews(Settings& settings, Ticker& ticker, QObject* parent)
    : QObject(parent), settings_(settings), ticker_(ticker)
{
}

frmGetNews::~frmGetNews() = default;

void frmGetNews::ProcessWeb() {}

bool frmGetNews::CheckSymbols(const QByteArray&) { return false; }

ByteTransferResult frmGetNews::ByteTransfer(const QByteArray&) { return {}; }

void frmGetNews::Unload() { TransferAborted = true; }

void frmGetNews::setMessageBox(std::function<void(const QString&)> show) { messageBox_ = std::move(show); }
