#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace firebase {

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QByteArray contentType;
    QByteArray body;
    QString bearerToken;
};

struct HttpReply {
    // 0 when no HTTP reply came back (refused, dropped, timed out).
    int status = 0;
    QByteArray body;
    bool timedOut = false;
    // Why the transfer failed, free of the URL (it may carry the API key).
    QString transportError;
};

// Runs the Firebase REST requests on one network access manager, each with a transfer timeout,
// so that a silent server ends in an error instead of a request that never returns.
class HttpClient : public QObject {
    Q_OBJECT

public:
    HttpClient(QNetworkAccessManager* network, QObject* parent = nullptr);

    void setTransferTimeout(std::chrono::milliseconds timeout);

    // done runs on the event loop, and only while receiver lives.
    void send(const HttpRequest& request, QObject* receiver, std::function<void(HttpReply)> done);

private:
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_transferTimeout{30000};
};

} // namespace firebase
