#include "firebase/listener_registration.h"

#include <QPointer>

namespace firebase {

ListenerRegistration::ListenerRegistration(Read read, Deliver deliver, std::chrono::milliseconds interval)
    : read_(std::move(read)), deliver_(std::move(deliver)), interval_(interval)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ListenerRegistration::startRead);
    // The first read starts on the event loop, so the caller holds the registration before any result.
    timer_.start(0);
}

void ListenerRegistration::cancel()
{
    active_ = false;
    timer_.stop();
}

bool ListenerRegistration::isActive() const
{
    return active_;
}

void ListenerRegistration::refreshNow()
{
    if (!active_)
        return;
    if (reading_) {
        readAgain_ = true;
        return;
    }
    timer_.stop();
    startRead();
}

void ListenerRegistration::startRead()
{
    reading_ = true;
    readAgain_ = false;
    read_(this, [this](Result<QJsonValue> outcome) { finishRead(std::move(outcome)); });
}

void ListenerRegistration::finishRead(Result<QJsonValue> outcome)
{
    reading_ = false;
    if (!active_)
        return;
    // The listener may cancel or delete this registration from within deliver_.
    const QPointer<ListenerRegistration> self(this);
    if (!sameAsLast(outcome)) {
        last_ = outcome;
        deliver_(outcome);
        if (!self || !active_)
            return;
    }
    emit readFinished();
    if (!self || !active_)
        return;
    if (readAgain_)
        startRead();
    else
        timer_.start(interval_);
}

bool ListenerRegistration::sameAsLast(const Result<QJsonValue>& outcome) const
{
    if (!last_ || last_->ok() != outcome.ok())
        return false;
    if (outcome.ok())
        return last_->value() == outcome.value();
    return last_->error().code == outcome.error().code && last_->error().message == outcome.error().message;
}

} // namespace firebase
