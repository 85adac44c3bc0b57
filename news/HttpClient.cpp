#include "news/HttpClient.h"

#include <QNetworkAccessManager>

struct HttpClient::Transfer {};

HttpClient::HttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}
HttpClient::~HttpClient() = default;
void HttpClient::setTransferTimeout(int milliseconds) { timeout_ = milliseconds; }
int HttpClient::transferTimeout() const { return timeout_; }
bool HttpClient::setProxy(bool, const QByteArray&, const QByteArray&) { return true; }
HttpResult HttpClient::Get(const QByteArray&) { return {}; }
void HttpClient::Cancel() {}
bool HttpClient::StillExecuting() const { return current_ != nullptr; }
void HttpClient::start(Transfer&, const QUrl&) {}
void HttpClient::finish(Transfer&, QNetworkReply*) {}
