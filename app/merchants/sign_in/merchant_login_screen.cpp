/*
 * Drives the merchant sign-in as a chain of asynchronous steps. login checks the form and signs in
 * with Firebase. readMerchantRecord loads merchant_users/<uid> for the role and store id.
 * checkDevice sends this installation's identity to the backend's device_check, and deviceChecked
 * sends the login mail before asking for the role's dashboard. Each step starts the next from its
 * reply callback, carrying email, role and store id along as captured values. Failures end the
 * chain through fail, which only shows a message, or refuse, which also signs the user out of
 * Firebase.
 */
#include "merchant_login_screen.h"

#include "app_services.h"
#include "device_id_service.h"
#include "json_text.h"
#include "login_notification.h"
#include "preferences.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

namespace {

const QString kGeneralFailure = QStringLiteral("Login failed. Please try again.");

// Authentication's own errors get their texts; anything else (no Firebase app, the network
// layer of another service) is a general failure.
bool isAuthenticationError(const firebase::Error& error)
{
    // Only the "no-app" code is treated as not coming from authentication; every other code, known
    // or not, goes through cleanErrorMessage.
    return error.code != QLatin1String("no-app");
}

} // namespace

MerchantLoginScreenState::MerchantLoginScreenState(QObject* parent) : FormState(parent) { }

QString MerchantLoginScreenState::cleanErrorMessage(const QString& code, const QString& message)
{
    static const QHash<QString, QString> texts{
        {"invalid-credential", "Invalid email or password."},
        {"invalid-login-credentials", "Invalid email or password."},
        {"user-not-found", "No account exists with this email."},
        {"wrong-password", "Incorrect password."},
        {"invalid-email", "Please enter a valid email address."},
        {"user-disabled", "This account has been disabled."},
        {"too-many-requests", "Too many login attempts. Please try again later."},
        {"network-request-failed", "Network error. Please check your internet connection."},
        {"operation-not-allowed", "Email/password login is not enabled."},
    };
    if (const auto text = texts.find(code); text != texts.end())
        return *text;
    // Unknown codes fall back to the service's own message, and to "Authentication failed." when
    // that is empty too.
    return message.isEmpty() ? QStringLiteral("Authentication failed.") : message;
}

QString MerchantLoginScreenState::dashboardFor(const QString& role)
{
    // The comparison is exact, so "Owner" or "admin" both open StaffDashboard.
    if (role == QLatin1String("owner"))
        return QStringLiteral("MerchantDashboard");
    if (role == QLatin1String("manager"))
        return QStringLiteral("ManagerDashboardScreen");
    return QStringLiteral("StaffDashboard");
}

void MerchantLoginScreenState::emailEdited()
{
    setProblem({});
}

void MerchantLoginScreenState::login()
{
    // Returns at once while busy() is true, so a second tap cannot start another sign-in chain.
    if (busy())
        return;
    const QString email = m_email.trimmed();
    // Both fields are trimmed before the empty checks. A password of only spaces therefore counts
    // as missing, and the trimmed password is what is sent.
    const QString password = m_password.trimmed();
    if (email.isEmpty()) {
        setProblem(QStringLiteral("Please enter your email."));
        return;
    }
    if (password.isEmpty()) {
        setProblem(QStringLiteral("Please enter your password."));
        return;
    }
    setProblem({});

    firebase::Auth* auth = AppServices::instance().auth();
    if (!auth) {
        fail(kGeneralFailure);
        return;
    }
    auth->signInWithEmailAndPassword(email, password, this,
                                     onReply(
                                         [this, email](firebase::Result<firebase::User> user) {
                                             if (!user.ok()) {
                                                 fail(isAuthenticationError(user.error())
                                                          ? cleanErrorMessage(user.error().code, user.error().message)
                                                          : kGeneralFailure);
                                                 return;
                                             }
                                             // Only the signed-in user's uid and the typed email
                                             // are passed on; the record read uses the uid as its
                                             // document id.
                                             readMerchantRecord(user.value().uid, email);
                                         },
                                         {.busy = true}));
}

void MerchantLoginScreenState::readMerchantRecord(const QString& uid, const QString& email)
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore) {
        fail(kGeneralFailure);
        return;
    }
    firestore->getDocument(QStringLiteral("merchant_users/") + uid, this,
                           onReply(
                               [this, uid, email](firebase::Result<firebase::DocumentSnapshot> record) {
                                   if (!record.ok()) {
                                       fail(kGeneralFailure);
                                       return;
                                   }
                                   // A missing record, role or store id means the Firebase account
                                   // exists but is not a usable merchant. These cases refuse and
                                   // sign out instead of just failing.
                                   if (!record.value().exists()) {
                                       refuse(QStringLiteral("No merchant account found."));
                                       return;
                                   }
                                   const QVariantMap data = record.value().data();
                                   const QString role =
                                       variantAsText(data.value(QStringLiteral("role"))).value_or(QString());
                                   const QString storeId =
                                       variantAsText(data.value(QStringLiteral("storeId"))).value_or(QString());
                                   if (role.isEmpty()) {
                                       refuse(QStringLiteral("Merchant account role is missing."));
                                       return;
                                   }
                                   if (storeId.isEmpty()) {
                                       refuse(QStringLiteral("Merchant store information is missing."));
                                       return;
                                   }
                                   checkDevice(uid, email, role, storeId);
                               },
                               {.busy = true}));
}

void MerchantLoginScreenState::checkDevice(const QString& uid, const QString& email, const QString& role,
                                           const QString& storeId)
{
    DeviceInfo device;
    // getDeviceInfo may create and save the id, name and platform. A failed save throws
    // PreferencesError, which ends the sign-in with the general message while the Firebase session
    // stays signed in.
    try {
        device = DeviceIdService::getDeviceInfo(*openPreferences());
    } catch (const PreferencesError&) {
        fail(kGeneralFailure);
        return;
    }
    AppServices::instance().backend().send(
        "device_check",
        {{"uid", uid.toStdString()},
         {"deviceId", device.deviceId.toStdString()},
         {"deviceName", device.deviceName.toStdString()},
         {"platform", device.platform.toStdString()}},
        this,
        onReply([this, email, role, storeId](const BackendReply& reply) { deviceChecked(reply, email, role, storeId); },
                {.busy = true}));
}

void MerchantLoginScreenState::deviceChecked(const BackendReply& reply, const QString& email, const QString& role,
                                             const QString& storeId)
{
    // No reply at all is a general failure without signing out; a reply that arrived but is not an
    // object is refused.
    if (!reply.arrived()) {
        fail(kGeneralFailure);
        return;
    }
    if (!reply.isObject()) {
        refuse(QStringLiteral("Invalid server response."));
        return;
    }
    // Both HTTP 200 and the reply's success are required. The server's message text, when
    // readable, is shown instead of the default refusal.
    if (reply.status != 200 || !reply.success()) {
        refuse(messageText(reply.value("message")).value_or(QStringLiteral("This device is not authorized.")));
        return;
    }
    AppServices& services = AppServices::instance();
    // The mail request's outcome is ignored: the callback runs on finish, time-out or error alike,
    // so the dashboard opens either way.
    LoginNotification::send(services.network(), services.settings().webHostUrl, email, role, storeId, this,
                            onReply(
                                [this, role, storeId] {
                                    // The dashboard takes this screen's place: nothing after the signal.
                                    emit dashboardRequested(dashboardFor(role), storeId);
                                },
                                {.busy = true}));
}

void MerchantLoginScreenState::refuse(const QString& message)
{
    // Signs out only when the auth service exists; the message is shown in both cases.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    fail(message);
}

void MerchantLoginScreenState::fail(const QString& message)
{
    setProblem(message);
}

void MerchantLoginScreenState::sendPasswordReset(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        tell(Notice::Warning, QStringLiteral("Please enter your email."));
        return;
    }
    firebase::Auth* auth = AppServices::instance().auth();
    if (!auth) {
        tell(Notice::Error, QStringLiteral("Failed to send reset email."));
        return;
    }
    // On success the sheet-close signal goes first, then the notice; errors that are not
    // authentication errors get a fixed text.
    auth->sendPasswordResetEmail(trimmed, this, [this](firebase::Result<void> sent) {
        if (sent.ok()) {
            emit resetSheetCloseRequested();
            tell(Notice::Success, QStringLiteral("Reset link sent to email."));
        } else if (isAuthenticationError(sent.error())) {
            tell(Notice::Error, cleanErrorMessage(sent.error().code, sent.error().message));
        } else {
            tell(Notice::Error, QStringLiteral("Failed to send reset email."));
        }
    });
}
