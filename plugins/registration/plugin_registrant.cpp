#include "plugin_registrant.h"

#include <file_selection_plugins.h>
#include <firebase_plugins.h>
#include <plugin_names.h>
#include <receipt_printer_plugins.h>
#include <url_launcher_plugins.h>

namespace {

using RegistrationEntry = void (*)(engine::PluginRegistrar*);

struct PluginEntry {
    const char* name;
    RegistrationEntry registerWith; // null: this platform has no such plug-in yet
};

const PluginEntry kPlugins[] = {
    {plugin_names::kFirestore, registerFirestorePlugin},
    {plugin_names::kFileSelection, registerFileSelectionPlugin},
    {plugin_names::kFirebaseAuth, registerFirebaseAuthPlugin},
    {plugin_names::kFirebaseCore, registerFirebaseCorePlugin},
    {plugin_names::kFileStorage, nullptr},
    {plugin_names::kReceiptPrinter, registerReceiptPrinterPlugin},
    {plugin_names::kGeolocation, nullptr},
    {plugin_names::kLocalAuthentication, nullptr},
    {plugin_names::kPermissions, nullptr},
    {plugin_names::kBluetoothLe, registerBluetoothLePlugin},
    {plugin_names::kUrlLauncher, registerUrlLauncherPlugin},
    {plugin_names::kWebView, nullptr},
};

} // namespace

void registerAllPlugins(engine::PluginRegistry& registry)
{
    for (const auto& plugin : kPlugins) {
        engine::PluginRegistrar* registrar = registry.registrarForPlugin(plugin.name);
        if (registrar && plugin.registerWith)
            plugin.registerWith(registrar);
    }
}
