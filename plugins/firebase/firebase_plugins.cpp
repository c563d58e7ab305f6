/*
 * Publishes one shared Firebase app, Auth and Firestore to the engine. The three are created
 * together the first time any of the three plugins registers, so every plugin hands out the same
 * objects.
 */
#include "firebase_plugins.h"

#include "firebase/auth.h"
#include "firebase/firebase_app.h"
#include "firebase/firestore.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// The app owns the other two and the network; the engine deletes the app last of the three.
struct SharedFirebase {
    QPointer<firebase::FirebaseApp> app;
    QPointer<firebase::Auth> auth;
    QPointer<firebase::Firestore> firestore;
};

SharedFirebase& sharedFirebase()
{
    static SharedFirebase shared;
    // The QPointers read null once the app is deleted. A fresh app, with its own network manager,
    // Auth and Firestore, then replaces the whole set.
    if (!shared.app) {
        auto* network = new QNetworkAccessManager;
        shared.app = new firebase::FirebaseApp(network, firebase::EndpointConfig::fromEnvironment());
        // Parented only after the app exists, because the app is built with the manager. The app
        // then deletes it.
        network->setParent(shared.app);
        shared.auth = new firebase::Auth(shared.app, shared.app);
        shared.firestore = new firebase::Firestore(shared.app, shared.auth, shared.app);
    }
    return shared;
}

} // namespace

void registerFirestorePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(sharedFirebase().firestore);
}

void registerFirebaseAuthPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(sharedFirebase().auth);
}

void registerFirebaseCorePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(sharedFirebase().app);
}
