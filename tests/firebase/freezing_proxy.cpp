#include "freezing_proxy.h"

FreezingProxy::FreezingProxy(QString targetHost, quint16 targetPort)
    : m_targetHost(std::move(targetHost)), m_targetPort(targetPort)
{
    // Listening without a port lets the system pick a free one, which hostAndPort reports.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            client->setParent(this);
            ++m_connections;
            auto* target = new QTcpSocket(this);
            m_pairs.append(Pair{client, target});
            // A pair taken while frozen never connects to the target, so the server never sees it.
            if (m_frozen)
                continue; // held: nothing reaches the target
            target->connectToHost(m_targetHost, m_targetPort);
            relay(client, target);
            relay(target, client);
        }
    });
}

QString FreezingProxy::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

int FreezingProxy::connections() const
{
    return m_connections;
}

void FreezingProxy::relay(QTcpSocket* from, QTcpSocket* to)
{
    connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
        if (m_frozen)
            return; // left unread, as on a dead link
        if (to->state() == QAbstractSocket::ConnectedState)
            to->write(from->readAll());
    });
    // Bytes the client sent before the target finished connecting are flushed once it has
    // connected.
    connect(to, &QTcpSocket::connected, from, [from, to] { to->write(from->readAll()); });
    connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

void FreezingProxy::freeze()
{
    m_frozen = true;
}

void FreezingProxy::thaw()
{
    m_frozen = false;
    for (const Pair& pair : std::as_const(m_pairs)) {
        for (QTcpSocket* socket : {pair.client.data(), pair.target.data()}) {
            if (socket)
                socket->abort();
        }
    }
    m_pairs.clear();
}
