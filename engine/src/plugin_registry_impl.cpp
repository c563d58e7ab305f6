/*
 * Keeps one registrar per plug-in name, created on first request and remembered in request order,
 * and each registrar holds its published service through a QPointer. clear() releases services
 * newest plug-in first, then drops all registrars.
 */
#include "plugin_registry_impl.h"

#include "trace.h"

#include <QPointer>

namespace engine {

class PluginRegistryImpl::Registrar final : public PluginRegistrar {
public:
    explicit Registrar(std::string name) : m_name(std::move(name)) { }
    [[nodiscard]] const std::string& pluginName() const override
    {
        return m_name;
    }
    void publish(QObject* service) override
    {
        // Publishing again deletes the earlier service, so a registrar holds one service at most.
        release();
        m_service = service;
        trace("published " + m_name + " " + (service ? service->metaObject()->className() : "nothing"));
    }
    [[nodiscard]] QObject* service() const
    {
        return m_service.data();
    }
    // A service may own another plug-in's service: only what is still alive is deleted.
    void release()
    {
        delete m_service.data();
    }

private:
    std::string m_name;
    QPointer<QObject> m_service;
};

PluginRegistryImpl::PluginRegistryImpl() = default;
PluginRegistryImpl::~PluginRegistryImpl()
{
    clear();
}

PluginRegistrar* PluginRegistryImpl::registrarForPlugin(const std::string& pluginName)
{
    // A new name gets a null slot here and its registrar below; a repeated name returns the
    // existing registrar without adding to m_order.
    auto& slot = m_registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<Registrar>(pluginName);
        m_order.push_back(pluginName);
        trace("plug-in " + pluginName);
    }
    return slot.get();
}

QObject* PluginRegistryImpl::service(const std::string& pluginName) const
{
    const auto it = m_registrars.find(pluginName);
    return it == m_registrars.end() ? nullptr : it->second->service();
}

void PluginRegistryImpl::clear()
{
    for (auto name = m_order.rbegin(); name != m_order.rend(); ++name)
        m_registrars[*name]->release();
    m_registrars.clear();
    m_order.clear();
}

} // namespace engine
