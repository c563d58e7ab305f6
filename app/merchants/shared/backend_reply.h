#pragma once

#include "backend_actions.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// What came back for one backend action.
// The json member's move is noexcept; the check follows throws it never reaches.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct BackendReply {
    // No action's reply comes near these; a larger or deeper one is not read as it stands.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxNesting = 64;

    int status = 0; // 0 when no HTTP reply arrived
    QByteArray body; // raw bytes as received
    QString transportError; // why no reply arrived; empty otherwise
    nlohmann::ordered_json json; // discarded when the body is not JSON

    // Values nested deeper than kMaxNesting are left out of json, so that nothing that reads
    // or writes it recurses without bound.
    // A refused session (401) reads as signInAgainText() under "error" and "message", whatever the
    // server said, so that every screen shows its refusal as the request to sign in again.
    static BackendReply fromHttp(int status, QByteArray body);
    static BackendReply fromTransportError(QString error);

    static constexpr int kSessionRefused = 401;
    static QString signInAgainText();

    [[nodiscard]] bool arrived() const
    {
        return transportError.isEmpty();
    }
    [[nodiscard]] bool isJson() const
    {
        return !json.is_discarded();
    }
    [[nodiscard]] bool isObject() const
    {
        return json.is_object();
    }
    // "success" is the boolean true; anything else, or no object, is not.
    [[nodiscard]] bool success() const;
    // The text under key in the reply object, empty when missing or not a text.
    QString text(const char* key) const;
    bool hasText(const char* key) const;
    // The message under key as the user reads it (messageText), or fallback when it is missing or
    // null.
    QString textOr(const char* key, const QString& fallback) const;
    // The value under key, or null.
    const nlohmann::ordered_json& value(const char* key) const;

    [[nodiscard]] bool isDone(DoneTest test) const;

    // "Exception: <key's text>", or "Exception" without one; the transport's or the
    // decoder's own description when there is no reply object to read.
    QString failureText(const char* key = "error") const;
};
