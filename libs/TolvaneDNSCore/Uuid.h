// A 128-bit identifier with the standard 36-character text form, for configured DNS records.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dns {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new version-4 (random) identifier.
    static Uuid random();
    // Accepts exactly 8-4-4-4-12 hexadecimal digits, either letter case.
    static std::optional<Uuid> fromString(std::string_view text);
    // Upper-case text form.
    std::string toString() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace dns
