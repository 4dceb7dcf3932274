// What an awaited operation came to, as a value: its result, or the failure it raised. `settle` is the one place
// in the store where an operation's exception is caught, so no part drops a failure by accident.
#pragma once

#include "Localization/UiText.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

// What every outcome holds besides its value: the failure, if any.
class OutcomeFailure {
public:
    bool ok() const { return !m_error; }
    // The failure as the user reads it (describeError); nothing on success.
    std::optional<UiText> failure() const {
        return m_error ? std::optional<UiText>(describeError(m_error)) : std::nullopt;
    }
    // The failure raised again, unchanged, for a caller that passes it on to whoever started the action.
    void rethrowIfFailed() const {
        if (m_error)
            std::rethrow_exception(m_error);
    }

protected:
    std::exception_ptr m_error;
};

template <typename T> class Outcome : public OutcomeFailure {
public:
    static Outcome success(T value) {
        Outcome outcome;
        outcome.m_value.emplace(std::move(value));
        return outcome;
    }
    static Outcome failed(std::exception_ptr error) {
        Outcome outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }

    // Only on success.
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }

private:
    std::optional<T> m_value;
};

template <> class Outcome<void> : public OutcomeFailure {
public:
    static Outcome success() { return {}; }
    static Outcome failed(std::exception_ptr error) {
        Outcome outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }
};

// Awaits the operation and gives what it came to; never raises.
template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> operation) {
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            co_return Outcome<void>::success();
        } else {
            T value = co_await std::move(operation);
            co_return Outcome<T>::success(std::move(value));
        }
    } catch (...) {
        // Every kind of failure becomes the outcome's; describeError says what it was.
        error = std::current_exception();
    }
    co_return Outcome<T>::failed(error);
}

// The same for a call that does not wait.
template <typename F> Outcome<std::invoke_result_t<F>> attempt(F&& call) {
    using T = std::invoke_result_t<F>;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            std::forward<F>(call)();
            return Outcome<void>::success();
        } else {
            return Outcome<T>::success(std::forward<F>(call)());
        }
    } catch (...) {
        // As in settle.
        error = std::current_exception();
    }
    return Outcome<T>::failed(error);
}
