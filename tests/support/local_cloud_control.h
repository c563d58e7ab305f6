#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>

// The local cloud's control path: scripted replies and the requests it received.
class LocalCloudControl {
public:
    // From BREVLO_LOCALCLOUD_URL; invalid when unset.
    static QUrl addressFromEnvironment();

    explicit LocalCloudControl(QUrl address);

    [[nodiscard]] bool isValid() const
    {
        return m_address.isValid();
    }
    [[nodiscard]] QUrl address() const
    {
        return m_address;
    }

    // Queues the next reply for an action type ("@mail" for the mail script).
    bool script(const QJsonObject& reply);
    bool clearScripts();
    // Recorded requests, optionally only those whose body names that action type.
    QJsonArray requests(const QString& type = {});
    // The bodies of the recorded requests of that action type as sent (key order shows), oldest first.
    QStringList requestBodies(const QString& type);
    // The body of the last recorded request of that action type, read as a JSON object (empty when none).
    QJsonObject lastRequestBody(const QString& type);
    // Recorded requests to that path (the mail script's, say).
    QJsonArray requestsTo(const QString& path);
    bool clearRequests();
    // Replaces every document and account with the demo data of that file (demo.json).
    bool loadDemo(const QString& demoFile);
    // The one-time codes "mailed" so far, oldest first ({"purpose", "subject", "to", "code"}).
    QJsonArray outbox();

    // Replaces every document and account with the demo data (the text of tools/localcloud/demo.json).
    bool loadDemo(const QByteArray& demo);
    // The documents of a collection as the backend sees them: objects with "id" and "fields".
    QJsonArray documents(const QString& collection);
    // Replaces a document's fields ("collection/id"), as the backend would write them.
    bool writeDocument(const QString& path, const QJsonObject& fields);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {}, int timeoutMs = 10000);

    QUrl m_address;
    QNetworkAccessManager m_network;
};
