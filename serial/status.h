#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace serial {

// Outcome of one serial-component operation: success, or failure with the system's reason.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status{}; }
    static Status Fail(QString reason) { return Status{std::move(reason)}; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& reason() const { return m_reason; }

private:
    Status() = default;
    explicit Status(QString reason) : m_failed(true), m_reason(std::move(reason)) {}

    bool m_failed = false;
    QString m_reason;
};

// A value read from the serial component, or the reason it could not be read.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {} // NOLINT(google-explicit-constructor)
    static Result Fail(QString reason) { return Result{Failure{std::move(reason)}}; }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const QString& reason() const { return m_reason; }

private:
    struct Failure {
        QString reason;
    };
    explicit Result(Failure failure) : m_reason(std::move(failure.reason)) {}

    std::optional<T> m_value;
    QString m_reason;
};

} // namespace serial
