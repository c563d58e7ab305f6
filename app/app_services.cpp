/*
 * Keeps one process-wide AppServices in a file-local pointer. install replaces it and destroys any
 * previous one; instance asserts it is set, so install must run first.
 */
#include "app_services.h"

#include <firebase/auth.h>

namespace {
std::unique_ptr<AppServices> g_services;
}

// Members are built in declaration order, so m_network and m_settings exist before m_backend takes
// their addresses.
AppServices::AppServices(AppSettings settings, firebase::Auth* auth, firebase::Firestore* firestore)
    : m_settings(std::move(settings))
    , m_auth(auth)
    , m_firestore(firestore)
    , m_tokens(auth)
    , m_backend(&m_network, m_settings.backendUrl, &m_tokens, m_settings.backendLimits)
{
}

AppServices& AppServices::instance()
{
    Q_ASSERT(g_services);
    return *g_services;
}

void AppServices::install(std::unique_ptr<AppServices> services)
{
    g_services = std::move(services);
}

std::optional<QString> AppServices::signedInUid() const
{
    const auto user = m_auth ? m_auth->currentUser() : std::nullopt;
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}
