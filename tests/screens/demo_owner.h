#pragma once

#include "module_harness.h"

#include <QString>

// The demo business for screen tests: its data loaded into the local stack, its owner signed in.

// Loads the demo data (every document and account anew); false when it could not be.
bool loadDemoData();

// Starts the harness's module, signs the demo owner in and shows that screen alone, with those
// properties, once the navigation has settled; false on any failure.
bool showAsDemoOwner(ModuleHarness& harness, const QString& screen, const QString& properties);
