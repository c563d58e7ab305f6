#pragma once

#include "backend_reply.h"
#include "notice.h"

#include <QString>

#include <variant>

// What the counter does with the backend's answer to a payout request.

// The payout result dialog.
struct PayoutDialog {
    Notice::Kind kind;
    QString title;
    QString message;
};

// Save this CSV; the file name is a plain name, never a path.
struct PayoutCsv {
    QString content;
    QString fileName;
};

std::variant<PayoutCsv, PayoutDialog> payoutOutcome(const BackendReply& reply, qint64 nowMs);

// The name the CSV is saved under when the reply gives none: "payout_<ms since the epoch>.csv".
QString defaultPayoutFileName(qint64 nowMs);
