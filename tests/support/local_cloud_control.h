#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

// The local cloud's control path: scripted replies and the requests it received.
class LocalCloudControl {
public:
    // From BREVLO_LOCALCLOUD_URL; invalid when unset.
    static QUrl addressFromEnvironment();

    explicit LocalCloudControl(QUrl address);

    bool isValid() const { return m_address.isValid(); }
    QUrl address() const { return m_address; }

    // Queues the next reply for an action type ("@mail" for the mail script).
    bool script(const QJsonObject& reply);
    bool clearScripts();
    // Recorded requests, optionally only those whose body names that action type.
    QJsonArray requests(const QString& type = {});
    // Recorded requests to that path (the mail script's, say).
    QJsonArray requestsTo(const QString& path);
    bool clearRequests();
    // Replaces every document and account with the demo data in that file.
    bool loadDemo(const QString& demoFile);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {}, int timeoutMs = 10000);

    QUrl m_address;
    QNetworkAccessManager m_network;
};
