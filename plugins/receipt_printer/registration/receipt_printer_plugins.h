#pragma once

#include <engine/plugin_registry.h>

// Registration entries of the receipt-printer plug-in and of the Bluetooth LE plug-in that
// serves its Bluetooth printers. They share one library, whichever the host registers first.
void registerReceiptPrinterPlugin(engine::PluginRegistrar* registrar);
void registerBluetoothLePlugin(engine::PluginRegistrar* registrar);
