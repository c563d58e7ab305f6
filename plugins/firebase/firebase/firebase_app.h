#pragma once

#include "firebase/endpoint_config.h"
#include "firebase/firebase_options.h"
#include "firebase/keepalive_pings.h"
#include "firebase/reply_time_limit.h"
#include "firebase/result.h"

#include <QObject>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace firebase {

class HttpClient;

// The default Firebase app: the project's options, where the services are reached and the one
// HTTP client that Authentication and Cloud Firestore share.
class FirebaseApp : public QObject {
    Q_OBJECT

public:
    FirebaseApp(QNetworkAccessManager* network, EndpointConfig endpoints, QObject* parent = nullptr);

    // Refuses options without a usable API key, app id or project id, a bad emulator host, and a
    // second initialisation, as the SDKs do.
    Result<void> initializeApp(const FirebaseOptions& options);
    [[nodiscard]] bool isInitialized() const;

    // Points the services at other hosts (the emulators); only before initialisation.
    Result<void> useEndpoints(EndpointConfig endpoints);

    // The options, or the error every service call reports before initialisation.
    [[nodiscard]] Result<FirebaseOptions> options() const;
    [[nodiscard]] const EndpointConfig& endpoints() const;
    [[nodiscard]] HttpClient& http() const;

    // Applies to every Firebase request, so that a silent server cannot stall a call for ever.
    void setTimeLimits(const TimeLimits& limits);
    // For the Listen streams opened from now on.
    void setKeepalivePings(const KeepalivePings& pings);
    [[nodiscard]] const KeepalivePings& keepalivePings() const;

private:
    EndpointConfig m_endpoints;
    HttpClient* m_http;
    std::optional<FirebaseOptions> m_options;
    KeepalivePings m_keepalivePings;
};

} // namespace firebase
