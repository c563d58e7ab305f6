#pragma once

#include "firebase/query.h"
#include "firebase/result.h"
#include "firebase/snapshot_reducer.h"

#include <QObject>

#include <functional>

namespace firebase {

class Auth;
class FirebaseApp;

// The app's snapshot listeners, as Firestore asks for them. The one implementation lives in a
// library of its own that carries gRPC, loaded with the first listener (loadLiveListening), so a
// program that has not listened yet has not paid for gRPC.
class LiveListening : public QObject {
public:
    using QObject::QObject;

    // The listener's id; deliver runs until remove(id) or an error, which ends the listener.
    virtual int addQuery(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver) = 0;
    // A document listener: its snapshot holds this one document, existing or not.
    virtual int addDocument(const QString& documentPath, SnapshotReducer reduce, ReducedDelivery deliver) = 0;
    virtual void remove(int id) = 0;
    [[nodiscard]] virtual bool isListening(int id) const = 0;
};

// Makes the listeners, a child of parent, on parent's thread.
using MakeLiveListening = std::function<LiveListening*(QObject* parent)>;

// Loads the live library (from the folder this library was loaded from); safe on any thread.
Result<MakeLiveListening> loadLiveListening(FirebaseApp* app, Auth* auth);

// The name of the live library's factory: LiveListening* (FirebaseApp*, Auth*, QObject* parent).
inline constexpr char kLiveListeningFactory[] = "brevlo_firebase_make_live_listening";

} // namespace firebase
