// How a sheet awaits the store action it started: whatever the action throws becomes the text the sheet shows in
// its error line, in one place, so no sheet writes its own catch and none drops a failure.
#pragma once

#include "Localization/UiText.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace ActionFailure {

// The failure of the task `action()` gives, or nothing when it succeeded. `action` is called here, so a throw
// while the task is being made is caught as well.
template <typename Action> QCoro::Task<std::optional<UiText>> of(Action action) {
    std::optional<UiText> failure;
    try {
        co_await action();
    } catch (...) {
        // Every kind is kept: describeError gives a LocalizedError its own text, another exception its what(), and
        // anything else the fixed "unknown error" text.
        failure = describeError(std::current_exception());
    }
    co_return failure;
}

} // namespace ActionFailure
