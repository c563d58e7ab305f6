#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>

#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 whose answers a test scripts: a reply, a dropped connection
// silence, or a reply that trickles out a byte every 100 ms.
class ScriptedHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        enum class Kind { Reply, Drop, Silence, Trickle };
        Kind kind = Kind::Reply;
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };
    using Responder = std::function<Response(const Request&)>;

    explicit ScriptedHttpServer(Responder responder);

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString hostAndPort() const;
    [[nodiscard]] const QList<Request>& requests() const;

private:
    void serve(QTcpSocket* socket);

    Responder m_responder;
    QTcpServer m_server;
    QList<Request> m_requests;
};
