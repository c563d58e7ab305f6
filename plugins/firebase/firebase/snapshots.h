#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace firebase {

// One document as read: a missing document is a snapshot that does not exist, not an error.
class DocumentSnapshot {
public:
    // From a Firestore Document resource ({"name", "fields", ...}).
    static DocumentSnapshot fromDocument(const QJsonObject& document);
    static DocumentSnapshot missing(const QString& path);
    static DocumentSnapshot existing(QString path, QVariantMap data);

    QString id() const;
    // Below the documents root: "stores/S/purchases/P".
    const QString& path() const;
    bool exists() const;
    const QVariantMap& data() const;
    // A top-level field, invalid when absent.
    QVariant value(const QString& field) const;

private:
    QString m_path;
    bool m_exists = false;
    QVariantMap m_data;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;
};

} // namespace firebase
