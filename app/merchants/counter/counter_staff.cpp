/*
 * Reads the store record and then the signed-in member's staff record, one after the other, and
 * publishes their names and online state through changed(). Having nobody signed in, a missing
 * Firestore or a bad id, and any failed read all end with status Online and the default names.
 * This way every path that completes moves the status away from Loading.
 */
#include "counter_staff.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "json_text.h"
#include "store_records.h"

#include <firebase/firestore.h>

void CounterStaff::load(const QString& storeId)
{
    const auto uid = AppServices::instance().signedInUid();
    // With nobody signed in, no record is read and the names keep their defaults.
    if (!uid) {
        m_status = Online;
        emit changed();
        return;
    }
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto storePath = storeRecordPath(storeId);
    const auto staffPath = staffRecordPath(storeId, *uid);
    if (!firestore || !storePath || !staffPath) {
        failed(firestore ? QStringLiteral("the store id is not a record id")
                         : QStringLiteral("Cloud Firestore is not available"));
        return;
    }
    // The staff read starts only inside the store reply, so a failed store read skips it. The
    // store snapshot is copied into the second callback.
    firestore->getDocument(
        *storePath, this, [this, firestore, staffPath](firebase::Result<firebase::DocumentSnapshot> store) {
            if (!store.ok()) {
                failed(firebaseErrorText(store.error()));
                return;
            }
            firestore->getDocument(*staffPath, this,
                                   [this, store = store.value()](firebase::Result<firebase::DocumentSnapshot> staff) {
                                       if (staff.ok())
                                           loaded(store, staff.value());
                                       else
                                           failed(firebaseErrorText(staff.error()));
                                   });
        });
}

void CounterStaff::loaded(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff)
{
    m_storeName = variantAsText(store.value(QStringLiteral("name"))).value_or(QStringLiteral("Store"));
    m_status = Online;
    if (staff.exists()) {
        m_staffName = variantAsText(staff.value(QStringLiteral("name"))).value_or(QStringLiteral("Staff"));
        // A staff record that exists but whose online value staffOnline() rejects shows Offline. A
        // missing record keeps Online and the default staff name.
        if (!staffOnline(staff.value(QStringLiteral("online"))))
            m_status = Offline;
    }
    emit changed();
}

void CounterStaff::failed(const QString& error)
{
    debugLine(QStringLiteral("LOAD STAFF ERROR: ") + error);
    m_status = Online;
    emit changed();
}
