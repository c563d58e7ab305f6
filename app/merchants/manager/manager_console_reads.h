#pragma once

#include "manager_console_figures.h"

#include <firebase/result.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace firebase {
class Firestore;
} // namespace firebase

// The manager console's one-shot reads. Each calls back on the event loop while context lives;
// a failure carries its text in the error's message.

// Today's store figures; any failure gives four zeros.
void getDashboardStats(firebase::Firestore& firestore, const QString& storeId, QObject* context,
                       std::function<void(StoreFigures)> done);

// The staff record of uid with the merchant user record written over it.
void getDevice(firebase::Firestore& firestore, const QString& storeId, const QString& uid, QObject* context,
               firebase::Callback<QVariantMap> done);

void getStaffStats(firebase::Firestore& firestore, const QString& storeId, const QString& uid, QObject* context,
                   firebase::Callback<StaffFigures> done);

void getTodayPayoutStatus(firebase::Firestore& firestore, const QString& uid, QObject* context,
                          firebase::Callback<TodayPayoutStatus> done);
