#pragma once

#include <firebase/result.h>

#include <QString>

// A failed Firebase call as the screens show it: "PERMISSION_DENIED: why".
inline QString firebaseErrorText(const firebase::Error& error)
{
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}
