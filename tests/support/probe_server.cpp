/*
 * Runs a loopback TCP listener that answers every connection with an empty 404 and closes it,
 * recording each request's first line. The newConnection handler hands every pending socket to
 * serve. serve counts the connection at once and records the line later, on readyRead.
 */
#include "probe_server.h"

#include <QTcpSocket>

ProbeServer::ProbeServer()
{
    // With no port given, the system picks a free one. If listening fails, isListening() is false.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several queued connections, so the loop drains them all.
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl ProbeServer::address(const QString& path) const
{
    // The path goes after a slash, so it is passed without a leading one.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path));
}

void ProbeServer::serve(QTcpSocket* socket)
{
    ++m_connections;
    // Each socket deletes itself once the peer or the server closes it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // A partial first line waits for a later readyRead.
        if (!socket->canReadLine())
            return;
        m_requests.append(QString::fromLatin1(socket->readLine()).trimmed());
        // The rest of the request is read and discarded unparsed.
        socket->readAll();
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    });
}
