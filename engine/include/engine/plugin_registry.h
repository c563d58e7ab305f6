#pragma once

#include <string>

class QObject;

namespace engine {

// What a plug-in's registration entry receives: the one place where it publishes its service.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    [[nodiscard]] virtual const std::string& pluginName() const = 0;
    // The engine owns the service and deletes it when it stops, the last registered first,
    // unless another service that owned it is already gone with it.
    virtual void publish(QObject* service) = 0;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    // Null when the engine is not running.
    virtual PluginRegistrar* registrarForPlugin(const std::string& pluginName) = 0;
};

} // namespace engine
