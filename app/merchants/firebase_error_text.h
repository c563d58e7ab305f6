#pragma once

#include <firebase/result.h>

#include <QString>

// A Firebase failure as one line: its code, then its message when it has one.
inline QString firebaseErrorText(const firebase::Error& error)
{
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}
