// Reading a raw value back, for tests of the models' raw values: the application only writes them, so the models
// carry no parser of their own.
#pragma once

#include <QString>

#include <optional>
#include <ranges>

// The case among `cases` whose raw value is exactly `raw`.
template <std::ranges::range Cases>
std::optional<std::ranges::range_value_t<Cases>> caseWithRawValue(const QString& raw, const Cases& cases) {
    for (const auto& c : cases)
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}
