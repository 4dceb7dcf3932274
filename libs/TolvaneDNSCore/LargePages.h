// Large arrays filled once while a zone loads.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace dns {

// Asks for 2 MB pages under an array not yet written, so filling it takes one page fault per 2 MB, not per 4 KB.
// Only for arrays of several such pages: a small zone keeps its small footprint.
inline void adviseLargePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    if (bytes < 16 * kLargePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace dns
