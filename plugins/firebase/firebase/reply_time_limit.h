#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QNetworkReply;

namespace firebase {

// How long a request may go without any progress, and how long it may take in all.
struct TimeLimits {
    std::chrono::milliseconds silence;
    std::chrono::milliseconds total;
};

// Aborts a reply that goes silent for longer than its limit, or outlives its total limit (a
// server that trickles a byte now and then never goes silent). Lives as the reply's child.
class ReplyTimeLimit : public QObject {
    Q_OBJECT

public:
    static ReplyTimeLimit* attach(QNetworkReply* reply, const TimeLimits& limits);

    // The reply was aborted for taking too long.
    [[nodiscard]] bool expired() const
    {
        return m_expired;
    }

private:
    ReplyTimeLimit(QNetworkReply* reply, const TimeLimits& limits);
    void expire();

    QNetworkReply* m_reply;
    QTimer m_silence;
    QTimer m_total;
    bool m_expired = false;
};

} // namespace firebase
