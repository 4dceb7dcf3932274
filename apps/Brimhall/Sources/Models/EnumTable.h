// Case <-> raw value tables for the model enumerations (exact raw values only).
#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace EnumTable {

template <typename E> struct Case {
    E value;
    const char* raw; // UTF-8
};

template <typename E, std::size_t N> QString rawOf(const Case<E> (&table)[N], E value) {
    for (const Case<E>& c : table)
        if (c.value == value)
            return QString::fromUtf8(c.raw);
    return {};
}

template <typename E, std::size_t N> std::optional<E> caseOf(const Case<E> (&table)[N], const QString& raw) {
    for (const Case<E>& c : table)
        if (raw == QString::fromUtf8(c.raw))
            return c.value;
    return std::nullopt;
}

} // namespace EnumTable
