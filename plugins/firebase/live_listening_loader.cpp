#include "firebase/live_listening.h"

#include <QDir>
#include <QLibrary>
#include <library_folder/library_folder.h>

namespace firebase {

namespace {

using Factory = LiveListening* (*)(FirebaseApp*, Auth*, QObject*);

// Marks this library for libraryFolderOf.
const int g_anchor = 0;

} // namespace

Result<LiveListening*> loadLiveListening(FirebaseApp* app, Auth* auth, QObject* parent)
{
    // Loaded once for the process and never unloaded: its threads may outlive any one caller.
    static QLibrary library(QDir(libraryFolderOf(&g_anchor)).filePath(QStringLiteral("brevlo_firebase_live")));
    const auto factory = reinterpret_cast<Factory>(library.resolve(kLiveListeningFactory));
    if (!factory)
        return Error{QStringLiteral("UNAVAILABLE"),
                     QStringLiteral("Live updates cannot start: %1").arg(library.errorString())};
    return factory(app, auth, parent);
}

} // namespace firebase
