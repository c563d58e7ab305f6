#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The owner console's requests that need no window: the push request's checks and the
// chat-support page's address.

inline constexpr int kPushTitleLimit = 30;
inline constexpr int kPushBodyLimit = 85;

// Why the push sheet refuses these texts (after trimming), or nothing when they may be sent.
std::optional<QString> pushRequestProblem(const QString& title, const QString& body);

// Every character but ASCII letters, digits and - _ . ! ~ * ' ( ) as %XX of its UTF-8 bytes.
QString encodeUriComponent(const QString& text);

// The chat-support page with userType=merchant, the user's e-mail and the time in ms as v.
QString chatSupportAddress(const QUrl& page, const QString& email, qint64 nowMs);
