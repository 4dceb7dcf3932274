// What a read or an operation came to, as a value: its result, or why there is none. A failed, timed-out or
// unreadable run never stands in for an empty value. `settle` is the one place in the store where an operation's
// exception is caught, so no part drops a failure by accident.
#pragma once

#include "Localization/LocalizedError.h"
#include "Localization/UiText.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

// What every outcome holds besides its value: the failure, if any, as raised or as given.
class OutcomeFailure {
public:
    bool ok() const { return !m_error && !m_reason; }
    // The failure as the user reads it (a raised one as describeError tells it); nothing on success.
    std::optional<UiText> failure() const {
        if (m_error)
            return describeError(m_error);
        return m_reason;
    }
    // The failure raised again, for a caller that passes it on to whoever started the action: a raised one
    // unchanged, a given one as an error with its text.
    void rethrowIfFailed() const {
        if (m_error)
            std::rethrow_exception(m_error);
        if (m_reason)
            throw GivenFailure(*m_reason);
    }

    bool operator==(const OutcomeFailure&) const = default;

protected:
    std::exception_ptr m_error;
    std::optional<UiText> m_reason;

private:
    class GivenFailure : public LocalizedError {
    public:
        explicit GivenFailure(UiText reason) : m_reason(std::move(reason)) {}
        UiText message() const override { return m_reason; }

    private:
        UiText m_reason;
    };
};

// The two ways an outcome of type `Self` fails, written once for the valued and the void outcome.
template <typename Self> class FailedOutcome : public OutcomeFailure {
public:
    static Self failed(std::exception_ptr error) {
        Self outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }
    static Self failed(UiText reason) {
        Self outcome;
        outcome.m_reason = std::move(reason);
        return outcome;
    }

    bool operator==(const FailedOutcome&) const = default;
};

template <typename T> class Outcome : public FailedOutcome<Outcome<T>> {
public:
    static Outcome success(T value) {
        Outcome outcome;
        outcome.m_value.emplace(std::move(value));
        return outcome;
    }

    // Only on success; asked of a failure it throws rather than hand out a value never read. An outcome that is
    // going away hands its value over, so a loop over the value of a read made in the loop's head holds no reference
    // into it.
    T& value() & { return m_value.value(); }
    const T& value() const& { return m_value.value(); }
    T value() && { return std::move(m_value.value()); }

    bool operator==(const Outcome&) const = default;

    // Only as a place a result is moved into (QCoro::waitFor makes one); it holds nothing yet.
    Outcome() = default;

private:
    std::optional<T> m_value;
};

template <> class Outcome<void> : public FailedOutcome<Outcome<void>> {
public:
    static Outcome success() { return {}; }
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
