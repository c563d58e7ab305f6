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

    [[nodiscard]] QString id() const;
    // Below the documents root: "stores/S/purchases/P".
    [[nodiscard]] const QString& path() const;
    [[nodiscard]] bool exists() const;
    [[nodiscard]] const QVariantMap& data() const;
    // A top-level field, invalid when absent.
    [[nodiscard]] QVariant value(const QString& field) const;

private:
    QString m_path;
    bool m_exists = false;
    QVariantMap m_data;
};

// How one document's place in a query's result changed since the snapshot before. Applied in
// their order, a snapshot's changes turn the documents before into its documents: each index is
// into the list as the changes before it left it (-1 where there is none).
struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    // The document as it now is; as it was, when removed.
    DocumentSnapshot document;
    qsizetype oldIndex = -1;
    qsizetype newIndex = -1;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;
    // Against the listener's snapshot before (every document added, in order, for the first one);
    // empty for a one-off read.
    QList<DocumentChange> docChanges;
};

} // namespace firebase
