/*
 * Publishes one dialog-based file selector to the plug-in registrar.
 */
#include "file_selection_plugins.h"

#include "file_selection/dialog_file_selector.h"

void registerFileSelectionPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new file_selection::DialogFileSelector);
}
