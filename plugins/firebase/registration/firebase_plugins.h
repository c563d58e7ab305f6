#pragma once

#include <engine/plugin_registry.h>

// Registration entries of the three Firebase plug-ins. They share one Firebase app, whichever
// of them the host registers first.
void registerFirestorePlugin(engine::PluginRegistrar* registrar);
void registerFirebaseAuthPlugin(engine::PluginRegistrar* registrar);
void registerFirebaseCorePlugin(engine::PluginRegistrar* registrar);
