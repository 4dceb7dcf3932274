// What a read of the host came to: the value read, or why nothing could be read. A failed, timed-out or unreadable
// run never stands in for an empty value.
#pragma once

#include "Localization/UiText.h"

#include <optional>
#include <utility>

template <typename T> class ReadResult {
public:
    static ReadResult read(T value) {
        ReadResult result;
        result.m_value.emplace(std::move(value));
        return result;
    }
    static ReadResult failed(UiText reason) {
        ReadResult result;
        result.m_failure = std::move(reason);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    // Only when ok(); asked of a failure it throws rather than hand out a value never read. A result that is going
    // away hands its value over, so a loop over the value of a read made in the loop's head holds no reference into it.
    const T& value() const& { return m_value.value(); }
    T value() && { return std::move(m_value.value()); }
    // Only when not ok().
    const UiText& failure() const { return m_failure; }

    bool operator==(const ReadResult&) const = default;

private:
    ReadResult() = default;
    std::optional<T> m_value;
    UiText m_failure;
};
