#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace firebase {

// What a failed Firebase call reports. Authentication uses the SDK's codes ("wrong-password"),
// Cloud Firestore keeps the service's status ("PERMISSION_DENIED").
struct Error {
    QString code;
    QString message;
};

template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const Error& error() const { return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

template <typename T>
using Callback = std::function<void(Result<T>)>;

} // namespace firebase
