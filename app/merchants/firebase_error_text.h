#pragma once

#include <firebase/result.h>

#include <QString>

// A Firebase failure as the screens write it: "<code>: <message>".
inline QString firebaseErrorText(const firebase::Error& error)
{
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}
