#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>

#include <optional>

// The purchase at the counter, from its token to its completion: one phase and what it works on.
struct CounterSale {
    enum class Phase {
        Idle,             // no token is being checked and no purchase is pending
        Validating,       // the token is with the backend
        Verifying,        // the purchase is pending and its items are being scanned
        Completing,       // the completion request is in flight
        CompletionFailed, // the last completion failed; the purchase is still pending
    };

    Phase phase = Phase::Idle;
    // The purchase under verification, from Verifying on.
    std::optional<nlohmann::ordered_json> pending;
    // The backend reported every item verified.
    bool allVerified = false;
    // The "SALE NOT COMPLETED" dialog is open: no retry until it is closed.
    bool failureShown = false;
    // Raised by every new sale: replies that belong to an earlier one change nothing.
    quint64 run = 0;
};
