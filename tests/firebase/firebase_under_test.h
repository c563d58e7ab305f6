/*
 * Builds one client set over a network manager it owns. The app takes the network and endpoints,
 * auth takes the app, and Firestore takes both, so the members must stay in this declaration order
 * to be constructed in it.
 */
#pragma once

#include "firebase/auth.h"
#include "firebase/firebase_app.h"
#include "firebase/firestore.h"

#include <QNetworkAccessManager>

// One initialised client set, as the application module would hold it.
struct FirebaseUnderTest {
    FirebaseUnderTest(const firebase::EndpointConfig& endpoints, const QString& projectId)
        : app(&network, endpoints), auth(&app), firestore(&app, &auth)
    {
        initialized = app.initializeApp(firebase::FirebaseOptions{QStringLiteral("test-api-key"),
                                                                  QStringLiteral("1:1234:web:abcd"),
                                                                  QStringLiteral("1234"),
                                                                  projectId,
                                                                  {},
                                                                  {},
                                                                  {}})
                          .ok();
    }

    // Declared first so it exists before the app uses it, and is destroyed after every client
    // built on it.
    QNetworkAccessManager network;
    firebase::FirebaseApp app;
    firebase::Auth auth;
    firebase::Firestore firestore;
    // Set from whether initializeApp succeeded; callers check it before using the clients.
    bool initialized = false;
};
