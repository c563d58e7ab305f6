#pragma once

#include "pending_purchase.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the counter is doing with the shopper in front of it; the view switches on it.
namespace CounterPhase {
Q_NAMESPACE
QML_ELEMENT

enum Phase {
    Idle, // ready for a token
    Validating, // the token is with the backend
    Opening, // the purchase is pending and its verification dialog is asked for
    Verifying, // the purchase is pending and its items are being scanned
    Completing, // the completion request is in flight
    CompletionFailed, // the completion failed and "SALE NOT COMPLETED" is open
    NotCompleted, // the failure was seen: the sale may be posted again or let go
    Completed, // the sale is done: its receipt and "Sale Completed" are on their way
};
Q_ENUM_NS(Phase)

} // namespace CounterPhase

// The purchase at the counter, from its token to its completion: every change of phase goes
// through apply(), which refuses an event the phase does not allow.
class CounterSale {
public:
    using Phase = CounterPhase::Phase;

    enum class Event {
        TokenSubmitted, // a token is sent for checking
        TokenRefused, // the token check failed, or its purchase could not be opened
        PurchaseOpened, // the token's purchase is pending: its dialog is asked for
        DialogShown, // the view shows the verification dialog
        CompletionStarted, // every item is verified: the completion is posted
        CompletionFailed, // the completion failed or ran out of time
        FailureSeen, // "SALE NOT COMPLETED" was closed
        SaleCompleted, // the backend completed the sale
        Abandoned, // the cashier let the shopper go
        SaleCompleteClosed, // "Sale Completed" was closed
    };

    // What an accepted event does besides changing the phase.
    struct Effects {
        bool newSale = false; // earlier replies are void, the purchase is dropped
    };
    struct Transition {
        Phase from;
        Event event;
        Phase to;
        Effects effects;
    };

    [[nodiscard]] Phase phase() const
    {
        return m_phase;
    }
    // False, with nothing changed, when the event is not allowed in this phase.
    bool apply(Event event);

    // The hardware scanner may start a token.
    [[nodiscard]] bool acceptsScans() const
    {
        return m_phase == Phase::Idle;
    }
    // Item codes may be queued and checked.
    [[nodiscard]] bool acceptsItems() const;
    // The purchase may be let go: no completion is in flight or failing on screen.
    [[nodiscard]] bool canAbandon() const
    {
        return m_phase == Phase::Verifying || m_phase == Phase::NotCompleted;
    }
    // The completion may be posted again.
    [[nodiscard]] bool canRetry() const
    {
        return m_phase == Phase::NotCompleted;
    }
    // The verification dialog is up, or asked for.
    [[nodiscard]] bool verificationOpen() const;

    // The purchase under verification, from Verifying until the sale ends.
    [[nodiscard]] const std::optional<PendingPurchase>& pending() const
    {
        return m_pending;
    }
    std::optional<PendingPurchase>& pending()
    {
        return m_pending;
    }
    void setPending(std::optional<PendingPurchase> pending)
    {
        m_pending = std::move(pending);
    }
    // The backend reported every item verified.
    [[nodiscard]] bool allVerified() const
    {
        return m_allVerified;
    }
    void setAllVerified()
    {
        m_allVerified = true;
    }
    // Raised by every new sale: replies that belong to an earlier one change nothing.
    [[nodiscard]] quint64 run() const
    {
        return m_run;
    }

private:
    Phase m_phase = Phase::Idle;
    std::optional<PendingPurchase> m_pending;
    bool m_allVerified = false;
    quint64 m_run = 0;
};
