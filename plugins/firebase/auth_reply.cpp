/*
 * Turns a reply from the authentication services into its JSON object or an Error. readAuthReply
 * first treats status 0 as a network failure, then parses the body. A failing status whose body
 * holds an error.message string goes to errorFromServiceMessage, which splits "CODE : detail" and
 * maps the code through knownAuthErrors, or else lower-cases it and swaps underscores for dashes.
 * Any other failing or non-object reply becomes internal-error.
 */
#include "firebase/auth_reply.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace firebase {

namespace {

// One table row: the service's code, the code reported for it, and a fallback message used only
// when the service sends no detail.
struct KnownAuthError {
    QLatin1String restCode;
    QLatin1String code;
    QLatin1String message;
};

// Where the SDK's code differs from the service's code written in lower case with dashes, or the
// service sends no readable detail.
constexpr KnownAuthError knownAuthErrors[] = {
    {QLatin1String("EMAIL_NOT_FOUND"), QLatin1String("user-not-found"),
     QLatin1String("There is no user with this e-mail address.")},
    {QLatin1String("INVALID_PASSWORD"), QLatin1String("wrong-password"), QLatin1String("The password is wrong.")},
    {QLatin1String("INVALID_LOGIN_CREDENTIALS"), QLatin1String("invalid-credential"),
     QLatin1String("The e-mail address or the password is wrong.")},
    {QLatin1String("USER_DISABLED"), QLatin1String("user-disabled"), QLatin1String("This account has been disabled.")},
    {QLatin1String("INVALID_EMAIL"), QLatin1String("invalid-email"),
     QLatin1String("The e-mail address is badly formatted.")},
    {QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"), QLatin1String("too-many-requests"),
     QLatin1String("Too many attempts: try again later.")},
    {QLatin1String("OPERATION_NOT_ALLOWED"), QLatin1String("operation-not-allowed"),
     QLatin1String("E-mail and password sign-in is not enabled for this project.")},
    {QLatin1String("PASSWORD_LOGIN_DISABLED"), QLatin1String("operation-not-allowed"),
     QLatin1String("E-mail and password sign-in is not enabled for this project.")},
    {QLatin1String("MISSING_PASSWORD"), QLatin1String("missing-password"), QLatin1String("A password is required.")},
    {QLatin1String("MISSING_EMAIL"), QLatin1String("missing-email"), QLatin1String("An e-mail address is required.")},
    {QLatin1String("EMAIL_EXISTS"), QLatin1String("email-already-in-use"),
     QLatin1String("The e-mail address is already in use by another account.")},
    {QLatin1String("TOKEN_EXPIRED"), QLatin1String("user-token-expired"),
     QLatin1String("The sign-in has expired: sign in again.")},
    {QLatin1String("INVALID_REFRESH_TOKEN"), QLatin1String("invalid-user-token"),
     QLatin1String("The sign-in is no longer valid: sign in again.")},
    {QLatin1String("USER_NOT_FOUND"), QLatin1String("user-not-found"), QLatin1String("The user no longer exists.")},
};

// Example: "INVALID_PASSWORD : Bad try" gives restCode "INVALID_PASSWORD" and detail "Bad try", so
// the result is {"wrong-password", "Bad try"}. A bare "QUOTA_EXCEEDED" is not in the table, so it
// gives {"quota-exceeded", "Firebase Authentication refused the request (QUOTA_EXCEEDED)."}.
Error errorFromServiceMessage(const QString& serviceMessage)
{
    // Built once because it is static. It accepts only a capital letter followed by capitals,
    // digits or underscores.
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    const qsizetype separator = serviceMessage.indexOf(QLatin1String(" : "));
    const QString restCode = (separator < 0 ? serviceMessage : serviceMessage.left(separator)).trimmed();
    // The + 3 skips the three characters of " : ".
    const QString detail = separator < 0 ? QString() : serviceMessage.mid(separator + 3).trimmed();

    // A message that is not a code, such as one with spaces or lower case, is kept whole as the
    // detail of internal-error.
    if (!codePattern.match(restCode).hasMatch())
        return Error{QStringLiteral("internal-error"), serviceMessage};

    // Rows are looked up by restCode. Two rows may share a reported code (operation-not-allowed,
    // user-not-found) because each restCode appears only once.
    for (const auto& known : knownAuthErrors) {
        if (restCode == known.restCode)
            return Error{known.code, detail.isEmpty() ? QString(known.message) : detail};
    }
    return Error{restCode.toLower().replace(u'_', u'-'),
                 detail.isEmpty() ? QStringLiteral("Firebase Authentication refused the request (%1).").arg(restCode)
                                  : detail};
}

} // namespace

Result<QJsonObject> readAuthReply(const HttpReply& reply)
{
    // Checked before the body is read: a status of 0 is reported as network-request-failed with
    // the transport's reason.
    if (reply.status == 0)
        return Error{QStringLiteral("network-request-failed"), reply.transportError};

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    // A body that fails to parse, or parses to an array or a scalar, counts as not an object.
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    const bool success = reply.status >= 200 && reply.status < 300;

    // The error message is read only from failing replies. A failing reply without one falls
    // through to the generic HTTP error below, never to the non-object error.
    if (isObject && !success) {
        const QString serviceMessage =
            document.object().value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        if (!serviceMessage.isEmpty())
            return errorFromServiceMessage(serviceMessage);
    }
    if (!success)
        return Error{
            QStringLiteral("internal-error"),
            QStringLiteral("Firebase Authentication answered HTTP %1 without an error description.").arg(reply.status)};
    if (!isObject)
        return Error{QStringLiteral("internal-error"),
                     QStringLiteral("Firebase Authentication sent a reply that is not a JSON object.")};
    return document.object();
}

} // namespace firebase
