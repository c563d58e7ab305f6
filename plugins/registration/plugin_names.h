/*
 * Each name is an inline constexpr char array, so every file that includes this header shares one
 * definition. The registration table and the registry lookups then spell each name the same way.
 */
#pragma once

// The names under which the engine's plug-in registry knows each native plug-in.
namespace plugin_names {
inline constexpr char kFirestore[] = "brevlo.firestore";
inline constexpr char kFileSelection[] = "brevlo.file_selection";
inline constexpr char kFirebaseAuth[] = "brevlo.firebase_auth";
inline constexpr char kFirebaseCore[] = "brevlo.firebase_core";
inline constexpr char kFileStorage[] = "brevlo.file_storage";
inline constexpr char kReceiptPrinter[] = "brevlo.receipt_printer";
inline constexpr char kGeolocation[] = "brevlo.geolocation";
inline constexpr char kLocalAuthentication[] = "brevlo.local_authentication";
inline constexpr char kPermissions[] = "brevlo.permissions";
inline constexpr char kBluetoothLe[] = "brevlo.bluetooth_le";
inline constexpr char kUrlLauncher[] = "brevlo.url_launcher";
inline constexpr char kWebView[] = "brevlo.web_view";
} // namespace plugin_names
