// The Qt plug-ins do not build for Windows here: their registration entries publish nothing,
// so the test engine's record shows which entries the plug-in table called.

#include <file_selection_plugins.h>
#include <firebase_plugins.h>
#include <receipt_printer_plugins.h>
#include <url_launcher_plugins.h>

namespace {

void publishNothing(engine::PluginRegistrar* registrar)
{
    registrar->publish(nullptr);
}

} // namespace

void registerFirestorePlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerFirebaseAuthPlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerFirebaseCorePlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerReceiptPrinterPlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerBluetoothLePlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}

void registerFileSelectionPlugin(engine::PluginRegistrar* registrar)
{
    publishNothing(registrar);
}
