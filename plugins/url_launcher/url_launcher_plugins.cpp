/*
 * Registering the plug-in publishes one UrlLauncher that uses the desktop's opener.
 */
#include "url_launcher_plugins.h"

#include "url_launcher/url_launcher.h"

#include <engine/plugin_registry.h>

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new url_launcher::UrlLauncher);
}
