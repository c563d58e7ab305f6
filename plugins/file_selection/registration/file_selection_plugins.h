#pragma once

#include <engine/plugin_registry.h>

// Registration entry of the file-selection plug-in: publishes the desktop's open-file dialog.
void registerFileSelectionPlugin(engine::PluginRegistrar* registrar);
