#include "scripted_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// The request once its head and body (by Content-Length) have arrived, else null.
std::optional<ScriptedHttpServer::Request> parseRequest(const QByteArray& buffer)
{
    // Until the blank line that ends the head has arrived, there is nothing to parse yet.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() strips.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return std::nullopt;
    ScriptedHttpServer::Request request{requestLine[0], requestLine[1], {}, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines with no header name. Names are lower-cased so that the
        // Content-Length lookup matches any case. A repeated header keeps its last value.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length gives 0, so such a request is complete once its head
    // is.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The body starts 4 bytes past headEnd: with headEnd 40 and length 5, the buffer needs at
    // least 49 bytes.
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    return request;
}

QByteArray httpHead(const ScriptedHttpServer::Response& response)
{
    // Content-Length is taken from the whole body, so a trickled reply announces its full length
    // before any body byte is sent.
    return "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\nContent-Type: " + response.contentType +
           "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
}

void trickle(QTcpSocket* socket, const QByteArray& body)
{
    // The timer is parented to the socket, so it is deleted along with it.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent = qsizetype(0)]() mutable {
        // sent counts the body bytes already written: for a 3-byte body, the first three ticks
        // write one byte each and the fourth stops the timer.
        if (sent == body.size())
            return timer->stop();
        socket->write(body.mid(sent++, 1));
    });
    timer->start(100);
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer(Responder responder) : m_responder(std::move(responder))
{
    m_server.listen(QHostAddress::LocalHost);
    // One newConnection signal can cover several pending sockets, so the loop drains them all.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

quint16 ScriptedHttpServer::port() const
{
    return m_server.serverPort();
}

QString ScriptedHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

const QList<ScriptedHttpServer::Request>& ScriptedHttpServer::requests() const
{
    return m_requests;
}

void ScriptedHttpServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Each connection has its own buffer, captured mutable, so partial reads accumulate across
    // readyRead calls.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer = QByteArray()]() mutable {
        buffer += socket->readAll();
        const auto request = parseRequest(buffer);
        if (!request)
            return;
        // Clearing the buffer means a later request on the same socket is parsed from its own
        // first byte.
        buffer.clear();
        m_requests.append(*request);
        const Response response = m_responder(*request);
        switch (response.kind) {
        case Response::Kind::Reply:
            socket->write(httpHead(response) + response.body);
            socket->disconnectFromHost();
            break;
        case Response::Kind::Drop:
            socket->abort();
            break;
        // Leaves the connection open with no answer, so the client has to give up on its own.
        case Response::Kind::Silence:
            break;
        case Response::Kind::Trickle:
            socket->write(httpHead(response));
            trickle(socket, response.body);
            break;
        }
    });
}
