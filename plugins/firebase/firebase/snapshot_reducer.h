#pragma once

#include "firebase/result.h"
#include "firebase/snapshots.h"

#include <any>
#include <functional>

namespace firebase {

// What a listener makes of each new snapshot of its query. It runs on the Listen stream's reading
// thread, so it may touch nothing but the snapshot: no QObject, no state shared with the UI.
using SnapshotReducer = std::function<std::any(const QuerySnapshot&)>;
// Hands a listener its reduced value, or its error, on the event loop.
using ReducedDelivery = std::function<void(Result<std::any>)>;

// Hands onChange the value as the T its reducer returned.
template <typename T> ReducedDelivery deliveredAs(std::function<void(Result<T>)> onChange)
{
    return [onChange = std::move(onChange)](Result<std::any> value) {
        if (!value.ok())
            return onChange(value.error());
        onChange(std::any_cast<T>(std::move(value.value())));
    };
}

} // namespace firebase
