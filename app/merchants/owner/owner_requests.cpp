/*
 * Checks the texts of a push notification request and builds the chat support page address with
 * the user's details appended as query parameters.
 */
#include "owner_requests.h"

std::optional<QString> pushRequestProblem(const QString& title, const QString& body)
{
    const QString trimmedTitle = title.trimmed();
    const QString trimmedBody = body.trimmed();
    if (trimmedTitle.isEmpty() || trimmedBody.isEmpty())
        return QStringLiteral("Please enter a title and message.");
    // Both limits apply to the trimmed texts and count UTF-16 code units.
    if (trimmedTitle.size() > kPushTitleLimit || trimmedBody.size() > kPushBodyLimit)
        return QStringLiteral("Character limit exceeded.");
    return std::nullopt;
}

QString encodeUriComponent(const QString& text)
{
    // Letters, digits and -._~ stay as they are, as do the listed !~*'(); everything else is
    // percent-encoded from UTF-8, so "a b@c" becomes "a%20b%40c".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!~*'()"));
}

QString chatSupportAddress(const QUrl& page, const QString& email, qint64 nowMs)
{
    QString address = page.toString(QUrl::FullyEncoded);
    // The page is a setting: a query of its own, if any, goes on before ours.
    address += page.hasQuery() ? u'&' : u'?';
    return address + QStringLiteral("userType=merchant&email=") + encodeUriComponent(email) + QStringLiteral("&v=") +
           QString::number(nowMs);
}
