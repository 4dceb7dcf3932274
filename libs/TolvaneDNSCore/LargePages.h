// Large arrays filled once while a zone loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace dns {

inline constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Asks for 2 MB pages under an array not yet written, so filling it takes one page fault per 2 MB, not per 4 KB.
// Only for arrays of a few such pages: a small zone keeps its small footprint.
inline void adviseLargePages(const void* data, std::size_t bytes) {
    if (bytes < 2 * kLargePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Raw room that is never moved: one large enough for 2 MB pages starts on one and asks for them.
struct LargePageFree {
    bool aligned = false;
    void operator()(std::byte* data) const {
        if (aligned)
            ::operator delete[](data, std::align_val_t(kLargePage));
        else
            ::operator delete[](data);
    }
};
using LargePageRoom = std::unique_ptr<std::byte[], LargePageFree>;
inline LargePageRoom largePageRoom(std::size_t bytes) {
    if (bytes < 2 * kLargePage)
        return LargePageRoom(static_cast<std::byte*>(::operator new[](bytes)), LargePageFree{false});
    LargePageRoom room(static_cast<std::byte*>(::operator new[](bytes, std::align_val_t(kLargePage))),
                       LargePageFree{true});
    adviseLargePages(room.get(), bytes);
    return room;
}

} // namespace dns
