/*
 * Runs one chain of validate_token requests for each run() call. A shared Attempts object holds
 * the request, the owner context and the callback. Every pending reply handler and retry timer
 * keeps a shared_ptr to it, so it lives until the chain ends. read either ends the chain through
 * done or calls retry. retry waits kRetryWait and tries again until kAttempts requests have been
 * made, then reports a failure. Once the context object is gone, attempt and retry stop without
 * calling done.
 */
#include "purchase_token_check.h"

#include "backend_client.h"
#include "debug_output.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using nlohmann::ordered_json;

namespace {

struct Attempts : std::enable_shared_from_this<Attempts> {
    BackendClient& backend;
    PurchaseTokenCheck::Request request;
    QPointer<QObject> context;
    PurchaseTokenCheck::Done done;
    int made = 0;

    Attempts(BackendClient& client, PurchaseTokenCheck::Request asked, QObject* owner,
             PurchaseTokenCheck::Done finished)
        : backend(client), request(std::move(asked)), context(owner), done(std::move(finished))
    {
    }

    void attempt()
    {
        if (!context)
            return;
        // made counts the requests sent; retry compares it with kAttempts after each wait.
        ++made;
        backend.send("validate_token",
                     {{"storeId", request.storeId.toStdString()},
                      {"token", request.token.toStdString()},
                      {"staffUid", request.staffUid.toStdString()}},
                     context, [self = shared_from_this()](const BackendReply& reply) { self->read(reply); });
    }

    void read(const BackendReply& reply)
    {
        if (!reply.arrived()) {
            attemptFailed(reply.transportError);
            return;
        }
        debugLine(QStringLiteral("VALIDATE STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("VALIDATE BODY => ") + QString::fromUtf8(reply.body));
        // A refused staff session ends the chain at once, without a retry.
        if (reply.status == BackendReply::kSessionRefused) {
            done({std::nullopt, {}, true});
            return;
        }
        // Any other status that is not 200 is retried without reading the body.
        if (reply.status != 200) {
            retry();
            return;
        }
        if (!reply.isObject()) {
            attemptFailed(QStringLiteral("Invalid server response"));
            return;
        }
        if (reply.success()) {
            done({reply.json, {}});
            return;
        }
        const ordered_json& message = reply.value("message");
        // The message may be absent, null or a string; any other type counts as a failed attempt.
        if (!message.is_null() && !message.is_string()) {
            attemptFailed(QStringLiteral("the reply's message is not a text"));
            return;
        }
        // The match ignores case, so "Invalid Token." is retried too.
        if (reply.text("message").toLower().contains(QLatin1String("invalid token"))) {
            retry();
            return;
        }
        // Any other refusal ends the chain, with the backend's message or a default text.
        done({std::nullopt,
              message.is_string() ? reply.text("message") : QStringLiteral("❌ Purchase cannot be verified")});
    }

    void attemptFailed(const QString& error)
    {
        debugLine(QStringLiteral("VALIDATE ATTEMPT ERROR => ") + error);
        retry();
    }

    // Every failed attempt waits, the last one too, before anything is shown.
    void retry()
    {
        if (!context)
            return;
        // The wait comes even after the third attempt. Three failures therefore mean three waits,
        // about 2.1 s in all plus the request times, before done reports the failure.
        QTimer::singleShot(PurchaseTokenCheck::kRetryWait, context, [self = shared_from_this()] {
            if (self->made < PurchaseTokenCheck::kAttempts)
                self->attempt();
            else
                self->done({std::nullopt, QStringLiteral("❌ Unable to verify purchase")});
        });
    }
};

} // namespace

void PurchaseTokenCheck::run(BackendClient& backend, const Request& request, QObject* context, Done done)
{
    std::make_shared<Attempts>(backend, request, context, std::move(done))->attempt();
}
