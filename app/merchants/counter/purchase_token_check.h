#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

class BackendClient;

// Asks the backend whether a purchase token is good for this store's counter: up to three
// attempts, 700 ms apart, while the backend cannot be reached or calls the token invalid. A
// refused staff session is not tried again.
struct PurchaseTokenCheck {
    static constexpr int kAttempts = 3;
    static constexpr std::chrono::milliseconds kRetryWait{700};

    struct Request {
        QString storeId;
        QString token; // normalised
        QString staffUid;
    };
    struct Outcome {
        std::optional<nlohmann::ordered_json> reply; // the accepted reply object
        QString status; // why not, for the status line
        bool sessionRefused = false; // the backend refused the staff session (401)
    };
    using Done = std::function<void(const Outcome&)>;

    // done runs once on the event loop, not at all once context is gone.
    static void run(BackendClient& backend, const Request& request, QObject* context, Done done);
};
