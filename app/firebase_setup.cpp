/*
 * Chooses the Firebase endpoints, emulators when their hosts are set, before initialising the
 * default app with the project options. Returns the first failure's message, or empty text on
 * success.
 */
#include "firebase_setup.h"

#include <firebase/firebase_app.h>

QString initializeFirebase(firebase::FirebaseApp* app, const AppSettings::Firebase& settings)
{
    if (!app)
        return QStringLiteral("the Firebase core plug-in is not registered");
    const auto endpoints =
        app->useEndpoints(firebase::EndpointConfig{settings.authEmulatorHost, settings.firestoreEmulatorHost});
    if (!endpoints.ok())
        return endpoints.error().message;
    const auto initialised = app->initializeApp(
        firebase::FirebaseOptions{settings.apiKey, settings.appId, settings.messagingSenderId, settings.projectId,
                                  settings.authDomain, settings.storageBucket, settings.measurementId});
    return initialised.ok() ? QString() : initialised.error().message;
}
