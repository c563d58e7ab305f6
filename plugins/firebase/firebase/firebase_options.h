#pragma once

#include <QString>

namespace firebase {

// The project's options that the default app is initialised with.
struct FirebaseOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;
};

} // namespace firebase
