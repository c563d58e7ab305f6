#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "firebase/reply_time_limit.h"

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

// Runs the Firebase REST requests on one network access manager, each within its time limits, so
// that a silent or trickling server ends in an error instead of a request that never returns.
class HttpClient : public QObject {
    Q_OBJECT

public:
    HttpClient(QNetworkAccessManager* network, QObject* parent = nullptr);

    void setTimeLimits(const TimeLimits& limits);

    // done runs on the event loop, and only while receiver lives.
    void send(const HttpRequest& request, QObject* receiver, std::function<void(HttpReply)> done);

private:
    QNetworkAccessManager* m_network;
    TimeLimits m_limits{std::chrono::seconds(30), std::chrono::seconds(120)};
};

} // namespace firebase
