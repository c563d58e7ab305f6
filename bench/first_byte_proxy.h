#pragma once

#include <QHostAddress>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

class QTcpServer;

// A pass-through TCP proxy in a thread of its own, in front of a server: it notes, on a steady
// clock, each moment request bytes arrive from the program under measurement and each moment an
// HTTP request has arrived whole, which is when it has really left the program, and counts the
// bytes the server sends back.
class FirstByteProxy {
public:
    FirstByteProxy(QHostAddress upstreamHost, quint16 upstreamPort);
    ~FirstByteProxy();

    // The port it listens on (127.0.0.1), 0 when it could not listen.
    quint16 port() const
    {
        return m_port;
    }
    // Steady-clock microseconds of the first arrival at or after since, or -1.
    std::int64_t firstArrivalAfter(std::int64_t sinceMicros) const;
    // Steady-clock microseconds of the first request completed at or after since, or -1.
    std::int64_t firstWholeRequestAfter(std::int64_t sinceMicros) const;

    // Bytes passed from the server to the program so far.
    std::int64_t bytesToClient() const
    {
        return m_bytesToClient;
    }

    static std::int64_t nowMicros();

private:
    void noteArrival(int requestsCompleted);

    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    std::vector<std::int64_t> m_arrivals;
    std::vector<std::int64_t> m_wholeRequests;
    std::atomic<std::int64_t> m_bytesToClient = 0;
};
