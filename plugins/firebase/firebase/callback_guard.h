#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace firebase {

// Screens close while their requests run: a callback given with a context object is dropped
// once that object is gone. Without a context the callback always runs.
template <typename Argument>
std::function<void(Argument)> guarded(QObject* context, std::function<void(Argument)> callback)
{
    if (!context)
        return callback;
    return [guard = QPointer<QObject>(context), callback = std::move(callback)](Argument argument) {
        if (guard)
            callback(std::move(argument));
    };
}

} // namespace firebase
