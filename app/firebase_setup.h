#pragma once

#include "app_settings.h"

namespace firebase {
class FirebaseApp;
}

// Initialises the default Firebase app; the error's text, or empty on success.
QString initializeFirebase(firebase::FirebaseApp* app, const AppSettings::Firebase& settings);
