/*
 * Relays each connection on a localhost port to a fixed upstream host and notes the time whenever
 * request bytes arrive, so a benchmark can ask when a request began and finished arriving after a
 * given moment. The server and its sockets live on a private thread. The constructor and
 * destructor block on that thread, while the two timestamp lists are shared with callers under
 * m_lock.
 */
#include "first_byte_proxy.h"

#include "request_ends.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <memory>

FirstByteProxy::FirstByteProxy(QHostAddress upstreamHost, quint16 upstreamPort)
{
    m_context = new QObject;
    // The context object is moved to the thread before the thread starts, so everything created
    // under it runs there.
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Blocking makes the [&] captures valid during the call and means m_port is set before the
    // constructor returns.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_server = new QTcpServer(m_context);
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, upstreamHost, upstreamPort] {
                while (QTcpSocket* client = m_server->nextPendingConnection()) {
                    // Parented to the client socket, so the upstream socket is deleted when the
                    // client is.
                    auto* upstream = new QTcpSocket(client);
                    upstream->connectToHost(upstreamHost, upstreamPort);
                    // Each connection has its own RequestEnds, kept alive by the lambda that feeds
                    // it.
                    auto ends = std::make_shared<RequestEnds>();
                    QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, ends] {
                        const QByteArray bytes = client->readAll();
                        // take reports how many requests these bytes completed, so one chunk can
                        // finish zero, one or several requests.
                        noteArrival(ends->take(bytes));
                        upstream->write(bytes);
                    });
                    QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                        const QByteArray bytes = upstream->readAll();
                        m_bytesToClient += bytes.size();
                        client->write(bytes);
                    });
                    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                    QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                }
            });
            // If listening fails, m_port is not set, and callers check port() for 0.
            if (m_server->listen(QHostAddress::LocalHost))
                m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

FirstByteProxy::~FirstByteProxy()
{
    // The server is deleted on its own thread before that thread stops.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

std::int64_t FirstByteProxy::nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FirstByteProxy::noteArrival(int requestsCompleted)
{
    const std::int64_t now = nowMicros();
    QMutexLocker lock(&m_lock);
    m_arrivals.push_back(now);
    // Adds one entry per request these bytes completed, all stamped with the same time, and none
    // when the chunk finished no request.
    m_wholeRequests.insert(m_wholeRequests.end(), requestsCompleted, now);
}

std::int64_t FirstByteProxy::firstArrivalAfter(std::int64_t sinceMicros) const
{
    QMutexLocker lock(&m_lock);
    // lower_bound is valid because times come from the steady clock and are appended in order. It
    // returns the first time at or after sinceMicros, or -1 when there is none.
    const auto found = std::lower_bound(m_arrivals.begin(), m_arrivals.end(), sinceMicros);
    return found == m_arrivals.end() ? -1 : *found;
}

std::int64_t FirstByteProxy::firstWholeRequestAfter(std::int64_t sinceMicros) const
{
    QMutexLocker lock(&m_lock);
    const auto found = std::lower_bound(m_wholeRequests.begin(), m_wholeRequests.end(), sinceMicros);
    return found == m_wholeRequests.end() ? -1 : *found;
}
