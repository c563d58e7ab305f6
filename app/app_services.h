#pragma once

#include "app_settings.h"
#include "backend_client.h"
#include "firebase_id_token_source.h"

#include <QNetworkAccessManager>

#include <memory>
#include <optional>

namespace firebase {
class Auth;
class Firestore;
} // namespace firebase

// The module's process-wide services. The entry installs them; tests install their own.
class AppServices {
public:
    AppServices(AppSettings settings, firebase::Auth* auth, firebase::Firestore* firestore);

    static AppServices& instance();
    static void install(std::unique_ptr<AppServices> services);

    [[nodiscard]] const AppSettings& settings() const
    {
        return m_settings;
    }
    QNetworkAccessManager& network()
    {
        return m_network;
    }
    BackendClient& backend()
    {
        return m_backend;
    }
    [[nodiscard]] firebase::Auth* auth() const
    {
        return m_auth;
    }
    [[nodiscard]] firebase::Firestore* firestore() const
    {
        return m_firestore;
    }
    // The uid of the user signed in now, if any.
    [[nodiscard]] std::optional<QString> signedInUid() const;

private:
    AppSettings m_settings;
    firebase::Auth* m_auth;
    firebase::Firestore* m_firestore;
    FirebaseIdTokenSource m_tokens;
    QNetworkAccessManager m_network;
    BackendClient m_backend;
};
