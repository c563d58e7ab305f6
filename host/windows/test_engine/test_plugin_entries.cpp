// The Qt plug-ins do not build for Windows here. In their place, each registration entry
// publishes a stand-in service that names the entry, and the web-view plug-in's preparation
// records that it ran, so the test engine's record shows what the plug-in table called.

#include "test_log.h"
#include "test_service.h"

#include <file_selection_plugins.h>
#include <firebase_plugins.h>
#include <receipt_printer_plugins.h>
#include <url_launcher_plugins.h>
#include <web_view_plugin.h>

void registerFirestorePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerFirebaseAuthPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerFirebaseCorePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerReceiptPrinterPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerBluetoothLePlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerUrlLauncherPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void registerFileSelectionPlugin(engine::PluginRegistrar* registrar)
{
    registrar->publish(new QObject(__func__));
}

void prepareWebViewPlugin()
{
    testLog("web engine prepared");
}
