/*
 * Checks a merchant registration form and sends it to the backend, reporting the outcome through
 * the form's busy flag and error message. registerMerchant marks the form busy, checks the trimmed
 * passwords, then sends the trimmed fields as a "merchant_register" request. Every exit path goes
 * through finish, and only a successful reply also emits registered.
 */
#include "merchant_register_screen.h"

#include "app_services.h"

MerchantRegisterScreenState::MerchantRegisterScreenState(QObject* parent) : FormState(parent) { }

void MerchantRegisterScreenState::registerMerchant()
{
    // Busy goes on and the old error is cleared before any check, so a failure from an earlier
    // attempt does not linger; each return below clears busy again through finish.
    setBusy(true);
    setErrorMessage({});
    // Both passwords are compared trimmed, so "abc1234 " matches "abc1234", and the trimmed one is
    // what gets sent.
    const QString password = m_password.trimmed();
    if (password != m_confirmPassword.trimmed()) {
        finish(QStringLiteral("Passwords do not match"));
        return;
    }
    // The length counts UTF-16 code units after trimming: "  12345 " is 5 and is refused.
    if (password.size() < 6) {
        finish(QStringLiteral("Password must be at least 6 characters"));
        return;
    }
    AppServices::instance().backend().send("merchant_register",
                                           {{"storeName", m_storeName.trimmed().toStdString()},
                                            {"email", m_email.trimmed().toStdString()},
                                            {"password", password.toStdString()},
                                            {"phone", m_phone.trimmed().toStdString()},
                                            {"contactPerson", m_contactPerson.trimmed().toStdString()},
                                            {"businessDocument", m_businessDocument.trimmed().toStdString()}},
                                           this, [this](const BackendReply& reply) {
                                               // Only a reply that passes the
                                               // status-200-and-success test counts; any other
                                               // reply gets the one generic message.
                                               if (reply.isDone(DoneTest::Status200AndSuccess)) {
                                                   // Busy is already off and the error empty by the
                                                   // time listeners of registered react.
                                                   finish({});
                                                   emit registered();
                                               } else {
                                                   finish(QStringLiteral("Registration failed. Try again."));
                                               }
                                           });
}

void MerchantRegisterScreenState::finish(const QString& errorMessage)
{
    // The error is set before busy clears, so whatever reacts to the busy change already sees the
    // outcome's text.
    setErrorMessage(errorMessage);
    setBusy(false);
}
