#pragma once

#include "firebase/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace firebase {

// Where the client sends its requests. An emulator host ("host:port") switches that service to
// plain HTTP against the host, as Firebase's own SDKs do; empty means the production service.
struct EndpointConfig {
    QString authEmulatorHost;
    QString firestoreEmulatorHost;

    // Reads FIREBASE_AUTH_EMULATOR_HOST and FIRESTORE_EMULATOR_HOST.
    static EndpointConfig fromEnvironment();

    // Plain HTTP must not leave this computer: an emulator host has to be a loopback address.
    [[nodiscard]] std::optional<Error> check() const;

    // Encoded URL prefixes, without a trailing slash.
    [[nodiscard]] QByteArray identityToolkitBase() const;
    [[nodiscard]] QByteArray secureTokenBase() const;
    [[nodiscard]] QByteArray firestoreBase() const;
    // "host:port" for the Listen stream, as the REST requests reach it; empty for the production service.
    [[nodiscard]] QString firestoreEmulatorAuthority() const;
};

} // namespace firebase
