#pragma once

#include <firebase/result.h>
#include <firebase/snapshots.h>

#include <QObject>
#include <QVariantList>

namespace firebase {
class Firestore;
}

// The staff of every store of an owner, as staff entries: the owner's stores in one read, then
// each store's staff, one store after the other. One failed read fails it all.
class AllStaffRead {
public:
    using Done = firebase::Callback<QVariantList>;
    // done runs on the event loop, and only while context lives.
    static void run(firebase::Firestore* firestore, const QString& ownerUid, QObject* context, Done done);
};
