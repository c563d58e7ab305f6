#include "firebase/live_queries.h"

// What loadLiveListening looks up in this library.
extern "C" Q_DECL_EXPORT firebase::LiveListening*
brevlo_firebase_make_live_listening(firebase::FirebaseApp* app, firebase::Auth* auth, QObject* parent)
{
    return new firebase::LiveQueries(app, auth, parent);
}
