#pragma once

#include "firebase/result.h"

#include <QJsonValue>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace firebase {

// A running snapshot stream: it reads again at an interval and hands on a result only when it
// differs from the last one handed on (an error too, once, until the result changes again).
// cancel() or destruction stops it; nothing is delivered after that.
class ListenerRegistration : public QObject {
    Q_OBJECT

public:
    // read fetches the current raw result, calling back only while receiver lives.
    using Read = std::function<void(QObject* receiver, std::function<void(Result<QJsonValue>)> done)>;
    using Deliver = std::function<void(const Result<QJsonValue>&)>;

    ListenerRegistration(Read read, Deliver deliver, std::chrono::milliseconds interval);

    void cancel();
    bool isActive() const;

    // Reads at once instead of at the next interval (after the read under way, if any).
    void refreshNow();

signals:
    // After every read, whether or not it changed anything.
    void readFinished();

private:
    void startRead();
    void finishRead(Result<QJsonValue> outcome);
    bool sameAsLast(const Result<QJsonValue>& outcome) const;

    Read read_;
    Deliver deliver_;
    std::chrono::milliseconds interval_;
    QTimer timer_;
    bool active_ = true;
    bool reading_ = false;
    bool readAgain_ = false;
    std::optional<Result<QJsonValue>> last_;
};

} // namespace firebase
