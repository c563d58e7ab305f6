#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The signed-in user's ID token, as the backend frame needs it.
struct IdToken {
    bool signedIn = false;
    QString token;
    QString error; // the token could not be had although a user is signed in
};

class IdTokenSource {
public:
    virtual ~IdTokenSource() = default;
    // Answers at once when a fresh token is at hand, else on the event loop; not at all once
    // context is gone. A forced refresh asks the service for a new token even when the one held
    // has not expired.
    virtual void currentIdToken(bool forceRefresh, QObject* context, std::function<void(const IdToken&)> done) = 0;
};
