#pragma once

#include <engine/plugin_registry.h>

// Registers the native plug-ins with the engine, always in the same order.
void registerAllPlugins(engine::PluginRegistry& registry);
