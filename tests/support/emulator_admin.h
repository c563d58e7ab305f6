#pragma once

#include "firebase/endpoint_config.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QVariantMap>

#include <optional>

// The emulators' own administrative REST calls, used to set the stage of a test (users, rules,
// stored documents) independently of the client under test.
class EmulatorAdmin {
public:
    // The emulator hosts from FIRESTORE_EMULATOR_HOST and FIREBASE_AUTH_EMULATOR_HOST, or null
    // when either is unset.
    static std::optional<firebase::EndpointConfig> endpointsFromEnvironment();
    // The project the Auth emulator runs (it runs one only).
    static QString authProject();

    explicit EmulatorAdmin(firebase::EndpointConfig endpoints);

    // Authentication: creates a user, returns its uid (empty on failure).
    QString createUser(const QString& email, const QString& password);
    bool disableUser(const QString& uid);
    bool deleteUser(const QString& uid);
    // The PASSWORD_RESET codes the emulator has "sent", by e-mail address.
    QStringList passwordResetEmails();

    // Cloud Firestore, as the owner (rules do not apply).
    bool clearFirestore(const QString& projectId);
    bool setFirestoreRules(const QString& projectId, const QString& rules);
    // The stored document, as the REST API shows it (no "name" when missing).
    QJsonObject documentAsStored(const QString& projectId, const QString& documentPath);
    bool writeDocument(const QString& projectId, const QString& documentPath, const QJsonObject& fields);
    // The same with the fields as Firestore types them: texts, whole numbers (qint64), reals,
    // booleans, times (QDateTime), lists and maps.
    bool writeFields(const QString& projectId, const QString& documentPath, const QVariantMap& fields);
    bool deleteDocument(const QString& projectId, const QString& documentPath);

private:
    struct Reply {
        int status = 0;
        QJsonDocument body;
    };
    Reply call(const QByteArray& method, const QByteArray& url, const QJsonObject& body = {});
    [[nodiscard]] QByteArray authBase() const;
    [[nodiscard]] QByteArray documentUrl(const QString& projectId, const QString& documentPath) const;

    firebase::EndpointConfig m_endpoints;
    QNetworkAccessManager m_network;
};
