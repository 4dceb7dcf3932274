// Field-wise hashing for the model values: each field in declaration order, lists with their length,
// optionals with their presence, sets independently of order, so hashing always agrees with equality.
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace ModelHash {

inline size_t combine(size_t seed, size_t value) noexcept {
    return seed ^ (value + size_t(0x9e3779b97f4a7c15ULL) + (seed << 6) + (seed >> 2));
}

template <typename T> size_t hashField(const T& value, size_t seed) {
    using ::qHash;
    return combine(seed, qHash(value, 0));
}

template <typename T> size_t hashField(const std::optional<T>& value, size_t seed) {
    seed = combine(seed, value.has_value() ? 1 : 0);
    return value ? hashField(*value, seed) : seed;
}

template <typename T> size_t hashField(const QList<T>& list, size_t seed) {
    seed = combine(seed, size_t(list.size()));
    for (const T& element : list)
        seed = hashField(element, seed);
    return seed;
}

template <typename T> size_t hashField(const QSet<T>& set, size_t seed) {
    using ::qHash;
    return combine(seed, qHashRangeCommutative(set.cbegin(), set.cend(), 0));
}

// hashFields(seed, a, b, c): a, then b, then c.
template <typename... Fields> size_t hashFields(size_t seed, const Fields&... fields) {
    ((seed = hashField(fields, seed)), ...);
    return seed;
}

} // namespace ModelHash
