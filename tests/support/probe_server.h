#pragma once

#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A local address that must never be asked for: it answers 404 to anything and keeps the request
// lines, so a test can show that nothing reached out to it.
class ProbeServer : public QObject {
public:
    ProbeServer();

    [[nodiscard]] bool isListening() const
    {
        return m_server.isListening();
    }
    // http://127.0.0.1:<port>/<path>
    [[nodiscard]] QUrl address(const QString& path) const;
    // The request lines received ("GET /x HTTP/1.1"); connections() counts every connection, also one
    // that has sent nothing yet.
    [[nodiscard]] QStringList requests() const
    {
        return m_requests;
    }
    [[nodiscard]] int connections() const
    {
        return m_connections;
    }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QStringList m_requests;
    int m_connections = 0;
};
