// Case -> raw value tables for the model enumerations.
#pragma once

#include <QString>

#include <cstddef>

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

} // namespace EnumTable
