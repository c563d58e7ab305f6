#pragma once

#include <firebase/result.h>
#include <firebase/snapshots.h>

#include <QObject>

namespace firebase {
class Firestore;
}

// The staff of every store of an owner, as staff entries (each keyed by its staff record's
// path): the owner's stores in one read, then each store's staff, one store after the other.
// One failed read fails it all.
class AllStaffRead {
public:
    using Done = firebase::Callback<QList<firebase::DocumentSnapshot>>;
    // done runs on the event loop, and only while context lives.
    static void run(firebase::Firestore* firestore, const QString& ownerUid, QObject* context, Done done);
};
