#pragma once

namespace engine {
class PluginRegistrar;
}

// The URL-launching plug-in's registration entry.
void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar);
