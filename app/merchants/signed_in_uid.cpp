/*
 * Returns the current Firebase user's uid, or none when there is no auth service or nobody is
 * signed in.
 */
#include "signed_in_uid.h"

#include "app_services.h"

#include <firebase/auth.h>

std::optional<QString> signedInUid()
{
    firebase::Auth* auth = AppServices::instance().auth();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}
