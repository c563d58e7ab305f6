#pragma once

#include <firebase/result.h>

#include <QString>

// A failed Firebase call as the screens show it: "PERMISSION_DENIED: why"; a failure the screen
// raised itself has no code and shows its message alone.
inline QString firebaseErrorText(const firebase::Error& error)
{
    if (error.code.isEmpty())
        return error.message;
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}
