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
    // Answers at once when a token is at hand, else on the event loop; not at all once context
    // is gone.
    virtual void currentIdToken(QObject* context, std::function<void(const IdToken&)> done) = 0;
};
