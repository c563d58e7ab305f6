#pragma once

#include "id_token_source.h"

namespace firebase {
class Auth;
}

// The backend frame's token: Firebase Authentication's current user, when there is one.
class FirebaseIdTokenSource final : public IdTokenSource {
public:
    explicit FirebaseIdTokenSource(firebase::Auth* auth) : m_auth(auth) { }
    void currentIdToken(bool forceRefresh, QObject* context, std::function<void(const IdToken&)> done) override;

private:
    firebase::Auth* m_auth;
};
