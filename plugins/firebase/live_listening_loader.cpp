/*
 * Finds the live-listening factory in a library loaded beside this one and wraps it as a callable
 * that builds a LiveListening for a given parent, or returns an UNAVAILABLE error.
 */
#include "firebase/live_listening.h"

#include <library_folder/library_folder.h>

namespace firebase {

namespace {

using Factory = LiveListening* (*)(FirebaseApp*, Auth*, QObject*);

// Marks this library for resolveBeside.
const int g_anchor = 0;

} // namespace

Result<MakeLiveListening> loadLiveListening(FirebaseApp* app, Auth* auth)
{
    QString error;
    const auto factory = reinterpret_cast<Factory>(
        resolveBeside(&g_anchor, QStringLiteral("brevlo_firebase_live"), kLiveListeningFactory, error));
    // When no factory is found, the text resolveBeside left in error is carried in the message.
    if (!factory)
        return Error{QStringLiteral("UNAVAILABLE"), QStringLiteral("Live updates cannot start: %1").arg(error)};
    // app and auth are captured as raw pointers, so they must outlive every call of the returned
    // callable.
    return MakeLiveListening([factory, app, auth](QObject* parent) { return factory(app, auth, parent); });
}

} // namespace firebase
