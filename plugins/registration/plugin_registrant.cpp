#include "plugin_registrant.h"

#include <file_selection_plugins.h>
#include <firebase_plugins.h>
#include <plugin_names.h>
#include <receipt_printer_plugins.h>
#include <url_launcher_plugins.h>
#include <web_view_plugin.h>

namespace {

using RegistrationEntry = void (*)(engine::PluginRegistrar*);
using ProcessPreparation = void (*)();

struct PluginEntry {
    const char* name;
    // Null: no screen of the module uses the plug-in, so it has nothing to publish (the README
    // lists these).
    RegistrationEntry registerWith;
    // Null: the plug-in needs nothing of the process before the application object.
    ProcessPreparation prepareProcess;
};

const PluginEntry kPlugins[] = {
    {plugin_names::kFirestore, registerFirestorePlugin, nullptr},
    {plugin_names::kFileSelection, registerFileSelectionPlugin, nullptr},
    {plugin_names::kFirebaseAuth, registerFirebaseAuthPlugin, nullptr},
    {plugin_names::kFirebaseCore, registerFirebaseCorePlugin, nullptr},
    {plugin_names::kFileStorage, nullptr, nullptr},
    {plugin_names::kReceiptPrinter, registerReceiptPrinterPlugin, nullptr},
    {plugin_names::kGeolocation, nullptr, nullptr},
    {plugin_names::kLocalAuthentication, nullptr, nullptr},
    {plugin_names::kPermissions, nullptr, nullptr},
    {plugin_names::kBluetoothLe, registerBluetoothLePlugin, nullptr},
    {plugin_names::kUrlLauncher, registerUrlLauncherPlugin, nullptr},
    {plugin_names::kWebView, nullptr, prepareWebViewPlugin},
};

} // namespace

void preparePluginsForProcess()
{
    for (const auto& plugin : kPlugins) {
        if (plugin.prepareProcess)
            plugin.prepareProcess();
    }
}

void registerAllPlugins(engine::PluginRegistry& registry)
{
    // Every plug-in's registrar is asked for, in the table's order, whether or not it publishes.
    for (const auto& plugin : kPlugins) {
        engine::PluginRegistrar* registrar = registry.registrarForPlugin(plugin.name);
        if (registrar && plugin.registerWith)
            plugin.registerWith(registrar);
    }
}
