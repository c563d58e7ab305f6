/*
 * Collects the staff of all of an owner's stores: one query for the stores, then one store's staff
 * query at a time, each member becoming an entry row. A shared Reading carries the callback, the
 * store list, the index of the next store and the rows so far, and each callback holds a reference
 * so it stays alive between reads. done is called once, with all rows or with the first error.
 */
#include "all_staff_read.h"

#include "owner_console_lists.h"
#include "store_records.h"

#include <firebase/firestore.h>

#include <memory>

namespace {

struct Reading {
    firebase::Firestore* firestore;
    QObject* context;
    AllStaffRead::Done done;
    QList<firebase::DocumentSnapshot> stores;
    // Index of the next store to read; rows are appended in store order, then member order.
    qsizetype next = 0;
    QList<firebase::DocumentSnapshot> entries;
};

void readNextStore(const std::shared_ptr<Reading>& reading)
{
    // With no stores at all, done gets an empty list straight away.
    if (reading->next >= reading->stores.size()) {
        reading->done(reading->entries);
        return;
    }
    // next moves on before the query, so the callback's call to readNextStore reads the following
    // store.
    const firebase::DocumentSnapshot store = reading->stores.at(reading->next++);
    const auto staff = staffOfStore(store.id());
    // A store id that staffOfStore cannot turn into a query fails the whole read, and the rows
    // gathered so far are dropped.
    if (!staff) {
        reading->done(
            firebase::Error{QStringLiteral("invalid-argument"), QStringLiteral("a store id is not a record id")});
        return;
    }
    reading->firestore->runQuery(*staff, reading->context,
                                 [reading, store](firebase::Result<firebase::QuerySnapshot> result) {
                                     if (!result.ok()) {
                                         reading->done(result.error());
                                         return;
                                     }
                                     for (const firebase::DocumentSnapshot& member : result.value().documents)
                                         reading->entries.append(staffEntryRow(store, member));
                                     readNextStore(reading);
                                 });
}

} // namespace

void AllStaffRead::run(firebase::Firestore* firestore, const QString& ownerUid, QObject* context, Done done)
{
    auto reading = std::make_shared<Reading>(Reading{firestore, context, std::move(done), {}, 0, {}});
    firestore->runQuery(storesOfOwner(ownerUid), context, [reading](firebase::Result<firebase::QuerySnapshot> result) {
        if (!result.ok()) {
            reading->done(result.error());
            return;
        }
        reading->stores = result.value().documents;
        readNextStore(reading);
    });
}
