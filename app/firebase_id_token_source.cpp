/*
 * Supplies the signed-in user's ID token. It gives an empty result without an Auth or a user, and
 * a cached fresh token at once; otherwise it passes on the token or error message from Firebase's
 * asynchronous getIdToken.
 */
#include "firebase_id_token_source.h"

#include <firebase/auth.h>

#include <QTimer>

void FirebaseIdTokenSource::currentIdToken(bool forceRefresh, QObject* context,
                                           std::function<void(const IdToken&)> done)
{
    if (!m_auth || !m_auth->currentUser()) {
        // Deferred on context, so done runs after the call returns, and not at all once context is
        // gone.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(IdToken{}); });
        return;
    }
    // A scan's request leaves before the next frame is drawn.
    if (!forceRefresh) {
        if (const auto fresh = m_auth->freshIdToken()) {
            done(IdToken{true, *fresh, {}});
            return;
        }
    }
    m_auth->getIdToken(forceRefresh, context, [done = std::move(done)](firebase::Result<QString> token) {
        if (token.ok())
            done(IdToken{true, token.value(), {}});
        else
            done(IdToken{true, {}, token.error().message});
    });
}
