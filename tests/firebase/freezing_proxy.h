#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay on 127.0.0.1 to a target that can go quiet the way a lost network does: frozen, it
// passes nothing either way and closes nothing, and takes new connections only to hold them.
// Thawed, the connections held meanwhile break (as they would once the network is back) and new
// ones are relayed again.
class FreezingProxy : public QObject {
public:
    FreezingProxy(QString targetHost, quint16 targetPort);

    [[nodiscard]] QString hostAndPort() const;
    // Connections taken so far.
    [[nodiscard]] int connections() const;
    void freeze();
    void thaw();

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> target;
    };
    void relay(QTcpSocket* from, QTcpSocket* to);

    QTcpServer m_server;
    QString m_targetHost;
    quint16 m_targetPort;
    bool m_frozen = false;
    int m_connections = 0;
    QList<Pair> m_pairs;
};
