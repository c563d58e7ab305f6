#pragma once

#include <QString>

// The running module's own services, as a test reaches past its screens.

// Signs its user in through its Auth alone; false when the sign-in fails or takes longer than
// 20 s. The demo data reloaded makes its accounts anew, and the backend refuses the old ID token
// once its check of that token has expired: sign in again then.
bool signInModuleUser(const QString& email, const QString& password);

// True when none of its network requests is under way: a reply awaited has come and been read.
bool moduleNetworkIdle();
