#pragma once

#include "emulator_admin.h"

#include <QStringList>

#include <memory>
#include <optional>

// The local stack's emulators as a suite stages them: their endpoints, an admin, and the users the
// suite made, which cleanup() removes again (the emulator also holds the demo accounts).
class EmulatorStage {
public:
    static constexpr const char* kPassword = "secret-123";

    // False when the environment names no emulators.
    bool start();
    void cleanup();

    [[nodiscard]] const firebase::EndpointConfig& endpoints() const
    {
        return *m_endpoints;
    }
    EmulatorAdmin& admin()
    {
        return *m_admin;
    }

    // A user with kPassword, removed by cleanup(); its uid, empty on failure.
    QString createUser(const QString& email);
    // Rules under which a signed-in user may read private/<own uid>, and nothing else is readable.
    bool allowOwnPrivateDocumentOnly(const QString& projectId);

private:
    std::optional<firebase::EndpointConfig> m_endpoints;
    std::unique_ptr<EmulatorAdmin> m_admin;
    QStringList m_createdUids;
};
