// The payout request's guard, on its own: one request per staff member and store, from the
// moment it is sent until its result has been closed, against a backend that answers when told.

#include "app_services.h"
#include "payout_requests.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Takes every request and answers each only when told, so a test can look at the time between.
class HeldBackend : public QObject {
public:
    // Listens on a free local port. On each readyRead it counts the matching POST request lines in
    // the bytes read and queues the socket without answering, so the client's request stays open
    // until answerOldest is called.
    HeldBackend()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    const QByteArray request = socket->readAll();
                    m_received += request.count("POST /ordana");
                    m_waiting.append(socket);
                });
            }
        });
    }
    [[nodiscard]] QUrl address() const
    {
        // The server picked its port in listen, so the address is built from serverPort.
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    [[nodiscard]] int received() const
    {
        return m_received;
    }
    [[nodiscard]] int waiting() const
    {
        return int(m_waiting.size());
    }
    // Precondition: at least one socket is waiting, since takeFirst needs a non-empty list. Writes
    // a complete HTTP 200 with a Content-Length, so the client can read the whole body, then
    // closes the connection.
    void answerOldest(const QByteArray& json)
    {
        QTcpSocket* socket = m_waiting.takeFirst();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(json.size()) + "\r\n\r\n" + json);
        socket->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_waiting;
    int m_received = 0;
};

// A requester for store-1 that differs only by staff id. The guard is keyed by store and staff id,
// so two requesters with different staff ids are independent.
PayoutRequester requester(const QString& staffId)
{
    return {QStringLiteral("store-1"), QStringLiteral("Ikeja"), staffId, QStringLiteral("Chidi"),
            QStringLiteral("chidi@example.com")};
}

// A refusal. Its error text is what result()->message is expected to carry.
const QByteArray kRefused = R"({"success":false,"error":"Payout already requested today"})";

} // namespace

class PayoutRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneRequestUntilItsResultIsClosed();
    void otherStaffAndStoresAreNotHeldUp();

private:
    HeldBackend m_backend;
};

void PayoutRequestsTest::initTestCase()
{
    // Points the app services at the held backend once for the whole test, so every PayoutRequests
    // created here sends to it.
    AppSettings settings;
    settings.backendUrl = m_backend.address();
    AppServices::install(std::make_unique<AppServices>(settings, nullptr, nullptr));
}

void PayoutRequestsTest::oneRequestUntilItsResultIsClosed()
{
    PayoutRequests requests;
    const PayoutRequester chidi = requester(QStringLiteral("staff-a"));
    // Counts are taken relative to this value because the backend is shared by every test
    // function.
    const int before = m_backend.received();

    QVERIFY(requests.submit(chidi, {}));
    QVERIFY(requests.busy(chidi.storeId, chidi.staffId));
    QTRY_COMPARE(m_backend.received(), before + 1);
    // While the first request is still unanswered, a second submit is refused.
    QVERIFY(!requests.submit(chidi, {}));
    // Closing is for a result; while the request is under way it changes nothing.
    requests.resultClosed(chidi.storeId, chidi.staffId);
    QVERIFY(!requests.submit(chidi, {}));
    QVERIFY(!requests.result(chidi.storeId, chidi.staffId).has_value());

    m_backend.answerOldest(kRefused);
    QTRY_VERIFY(requests.result(chidi.storeId, chidi.staffId).has_value());
    QCOMPARE(requests.result(chidi.storeId, chidi.staffId)->message, QStringLiteral("Payout already requested today"));
    // The result waits to be closed: still no second request.
    QVERIFY(requests.busy(chidi.storeId, chidi.staffId));
    QVERIFY(!requests.submit(chidi, {}));

    requests.resultClosed(chidi.storeId, chidi.staffId);
    QVERIFY(!requests.busy(chidi.storeId, chidi.staffId));
    QVERIFY(requests.submit(chidi, {}));
    QTRY_COMPARE(m_backend.received(), before + 2);
    m_backend.answerOldest(kRefused);
    QTRY_VERIFY(requests.result(chidi.storeId, chidi.staffId).has_value());
    // The second request was answered as well, so no socket is left waiting for the next test.
    QCOMPARE(m_backend.waiting(), 0);
}

void PayoutRequestsTest::otherStaffAndStoresAreNotHeldUp()
{
    PayoutRequests requests;
    const PayoutRequester chidi = requester(QStringLiteral("staff-a"));
    PayoutRequester elsewhere = chidi;
    elsewhere.storeId = QStringLiteral("store-2");
    const int before = m_backend.received();

    QVERIFY(requests.submit(chidi, {}));
    QVERIFY(requests.submit(requester(QStringLiteral("staff-b")), {}));
    QVERIFY(requests.submit(elsewhere, {}));
    // A store with no request is not busy, even for a staff id that is busy elsewhere.
    QVERIFY(!requests.busy(QStringLiteral("store-3"), chidi.staffId));
    QTRY_COMPARE(m_backend.received(), before + 3);
    // Answers every open request so that none is left hanging into later tests.
    while (m_backend.waiting() > 0)
        m_backend.answerOldest(kRefused);
}

QTEST_GUILESS_MAIN(PayoutRequestsTest)
#include "payout_requests_test.moc"
