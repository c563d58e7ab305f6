#pragma once

#include <QSettings>

#include <memory>

// The preferences store: an INI file in the user's roaming application-data folder, named after
// the host's company and product names.
std::unique_ptr<QSettings> openPreferences();
