#pragma once

#include <engine/plugin_registry.h>

// Readies the process for the plug-ins that need it before the application object exists (the
// embedded web engine). Every host calls it once, before anything makes that object.
void preparePluginsForProcess();

// Registers the native plug-ins with the engine, always in the same order.
void registerAllPlugins(engine::PluginRegistry& registry);
