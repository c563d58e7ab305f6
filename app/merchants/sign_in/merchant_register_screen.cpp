/*
 * Checks the registration form locally, then sends its fields to the backend's merchant_register.
 * It asks for the submitted dialog on success and shows a general error otherwise.
 */
#include "merchant_register_screen.h"

#include "app_services.h"

MerchantRegisterScreenState::MerchantRegisterScreenState(QObject* parent) : FormState(parent) { }

void MerchantRegisterScreenState::registerMerchant()
{
    if (busy())
        return;
    // Clears the previous message first, so a passing form shows nothing until the reply arrives.
    setProblem({});
    const QString password = m_password.trimmed();
    // Matching is checked before length, both on trimmed text: "abc12 " and "abc12" match, then
    // fail the six-character minimum.
    if (password != m_confirmPassword.trimmed()) {
        setProblem(QStringLiteral("Passwords do not match"));
        return;
    }
    if (password.size() < 6) {
        setProblem(QStringLiteral("Password must be at least 6 characters"));
        return;
    }
    // Only the passwords are checked here; store name, email and the other fields are sent
    // trimmed, even when empty, for the backend to judge.
    AppServices::instance().backend().send("merchant_register",
                                           {{"storeName", m_storeName.trimmed().toStdString()},
                                            {"email", m_email.trimmed().toStdString()},
                                            {"password", password.toStdString()},
                                            {"phone", m_phone.trimmed().toStdString()},
                                            {"contactPerson", m_contactPerson.trimmed().toStdString()},
                                            {"businessDocument", m_businessDocument.trimmed().toStdString()}},
                                           this,
                                           onReply(
                                               [this](const BackendReply& reply) {
                                                   // Any reply that is not status 200 with success,
                                                   // including no reply at all, gives the same general
                                                   // message.
                                                   if (reply.isDone(DoneTest::Status200AndSuccess))
                                                       emit submittedDialogRequested();
                                                   else
                                                       setProblem(QStringLiteral("Registration failed. Try again."));
                                               },
                                               {.busy = true}));
}
