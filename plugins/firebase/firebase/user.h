#pragma once

#include <QString>

namespace firebase {

// The signed-in user as the screens see it.
struct User {
    QString uid;
    QString email;
};

} // namespace firebase
