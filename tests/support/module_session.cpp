/*
 * Lets a test act on the running module's Firebase Auth and network object directly. Sign-in
 * blocks the test while the Qt event loop keeps running, until the sign-in callback reports. The
 * idle check looks at the replies that are children of the module's network object.
 */
#include "module_session.h"

#include "app_services.h"

#include <firebase/auth.h>

#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

bool signInModuleUser(const QString& email, const QString& password)
{
    firebase::Auth* auth = AppServices::instance().auth();
    // Signing out first means a success can only come from this call's credentials, not from a
    // session that was already open.
    auth->signOut();
    // Shared: a reply after the wait has given up still has somewhere to go.
    const auto signedIn = std::make_shared<std::optional<bool>>();
    auth->signInWithEmailAndPassword(email, password, nullptr,
                                     [signedIn](firebase::Result<firebase::User> user) { *signedIn = user.ok(); });
    // qWaitFor keeps processing events until the value is set or 20000 ms pass. On a timeout the
    // && stops before the empty optional is read.
    return QTest::qWaitFor([signedIn] { return signedIn->has_value(); }, 20000) && **signedIn;
}

bool moduleNetworkIdle()
{
    const auto replies = AppServices::instance().network().findChildren<QNetworkReply*>();
    // An empty list counts as idle, as do replies that have finished but are still children of the
    // network object.
    return std::none_of(replies.begin(), replies.end(), [](const QNetworkReply* reply) { return reply->isRunning(); });
}
