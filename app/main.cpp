#include "app_services.h"
#include "app_settings.h"
#include "app_style.h"
#include "debug_output.h"
#include "firebase_setup.h"
#include "start_refusal.h"

#include <engine/module_api.h>
#include <firebase/auth.h>
#include <firebase/firebase_app.h>
#include <firebase/firestore.h>
#include <plugin_names.h>

#include <cstdio>
#include <cstdlib>

// The module's entry: the arguments the host passes to the engine are not read.
ENGINE_MODULE_ENTRY(main)
{
    engine::ensureInitialized();
    const QString folder = engine::moduleFolder();
    applyAppStyle(folder);

    AppSettings settings = AppSettings::load(folder);
    // The ID token and passwords go to these addresses: never start with one that is not private.
    if (const QString problem = settings.addressProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "brevlo cannot start: %s\n", qPrintable(problem));
        // Started from the desktop, nobody reads the error output.
        if (canShowWindows())
            showStartRefusal(problem);
        std::exit(1);
    }
    auto* firebaseApp = engine::pluginService<firebase::FirebaseApp>(plugin_names::kFirebaseCore);
    if (firebaseApp)
        firebaseApp->setTimeLimits(settings.firebaseLimits);
    if (const QString error = initializeFirebase(firebaseApp, settings.firebase); !error.isEmpty())
        debugLine(QStringLiteral("Firebase init failed: ") + error);

    AppServices::install(std::make_unique<AppServices>(
        std::move(settings), engine::pluginService<firebase::Auth>(plugin_names::kFirebaseAuth),
        engine::pluginService<firebase::Firestore>(plugin_names::kFirestore)));
    engine::runApp(QUrl(QStringLiteral("qrc:/Brevlo/MyApp.qml")));
}
