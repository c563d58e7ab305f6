#pragma once

#include "engine/plugin_registry.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Keeps one registrar per plug-in name and the services they published.
class PluginRegistryImpl final : public PluginRegistry {
public:
    PluginRegistryImpl();
    ~PluginRegistryImpl() override;

    PluginRegistrar* registrarForPlugin(const std::string& pluginName) override;

    [[nodiscard]] QObject* service(const std::string& pluginName) const;
    // Plug-in names in the order their registrars were first asked for.
    [[nodiscard]] const std::vector<std::string>& registrationOrder() const
    {
        return m_order;
    }
    void clear();

private:
    class Registrar;
    std::map<std::string, std::unique_ptr<Registrar>> m_registrars;
    std::vector<std::string> m_order;
};

} // namespace engine
