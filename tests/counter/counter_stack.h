#pragma once

#include "emulator_admin.h"
#include "local_cloud_control.h"

#include <firebase/auth.h>
#include <firebase/firebase_app.h>
#include <firebase/firestore.h>

#include <QNetworkAccessManager>
#include <QString>
#include <QVariantMap>

#include <memory>

// The local stack as the counter sees it: the application's services installed over real
// Firebase clients, a staff member of a store of their own signed in, and records written as
// the backend would write them.
class CounterStack {
public:
    static constexpr const char* kProject = "demo-brevlo";

    // False, with the reason in error(), when the stack cannot be reached or set up.
    bool start();
    [[nodiscard]] QString error() const
    {
        return m_error;
    }

    LocalCloudControl& cloud()
    {
        return m_cloud;
    }
    firebase::Auth& auth()
    {
        return *m_auth;
    }
    firebase::Firestore& firestore()
    {
        return *m_firestore;
    }
    [[nodiscard]] QString uid() const
    {
        return m_uid;
    }
    [[nodiscard]] QString storeId() const
    {
        return m_storeId;
    }

    // Writes a document as Firestore types it: texts, whole numbers (qint64), reals, booleans,
    // times (QDateTime), lists and maps.
    bool writeDocument(const QString& path, const QVariantMap& fields);
    // A paid purchase of the staff member's store with these item lines; returns its token.
    QString addPurchase(const QVariantList& items);
    static QVariantMap item(const QString& name, const QString& barcode, qint64 qty);

    bool signIn();
    // A new store id and its store and staff records, for a suite that wants a fresh counter.
    QString newStore(const QString& name);

private:
    QString m_error;
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    QNetworkAccessManager m_network;
    std::unique_ptr<EmulatorAdmin> m_admin;
    std::unique_ptr<firebase::FirebaseApp> m_app;
    std::unique_ptr<firebase::Auth> m_auth;
    std::unique_ptr<firebase::Firestore> m_firestore;
    QString m_prefix;
    QString m_email;
    QString m_uid;
    QString m_storeId;
    int m_purchases = 0;
};
