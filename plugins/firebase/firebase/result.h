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

// A request Firestore would refuse as malformed, refused before it is sent.
inline Error invalidArgument(const QString& why)
{
    return Error{QStringLiteral("INVALID_ARGUMENT"), why};
}

template <typename T> class Result {
public:
    Result(T value) : m_state(std::move(value)) { }
    Result(Error error) : m_state(std::move(error)) { }

    [[nodiscard]] bool ok() const
    {
        return std::holds_alternative<T>(m_state);
    }
    [[nodiscard]] const T& value() const
    {
        return std::get<T>(m_state);
    }
    T& value()
    {
        return std::get<T>(m_state);
    }
    [[nodiscard]] const Error& error() const
    {
        return std::get<Error>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) { }

    [[nodiscard]] bool ok() const
    {
        return !m_error.has_value();
    }
    [[nodiscard]] const Error& error() const
    {
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

template <typename T> using Callback = std::function<void(Result<T>)>;

} // namespace firebase
