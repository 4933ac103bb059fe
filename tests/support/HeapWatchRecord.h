#pragma once

// The counters and the record of HeapWatch (HeapWatch.h), without the
// replaced operators: a second source file of a test program that reads them
// includes this one.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace HeapWatch {

constexpr std::size_t MAX_FREED = 1 << 16;
inline std::atomic<bool> counting{false};
inline std::atomic<int> allocations{0};
// The largest single allocation counted (reset it with `allocations`).
inline std::atomic<std::size_t> largest{0};
inline std::atomic<bool> recording{false};
inline std::atomic<std::size_t> freedCount{0};
inline const void* freed[MAX_FREED];

inline void* Allocate(std::size_t size, bool count)
{
    if (count && counting) {
        ++allocations;
        std::size_t seen = largest;
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    return std::malloc(size ? size : 1);
}

inline void Free(void* memory)
{
    if (recording && memory) {
        std::size_t index = freedCount++;
        if (index < MAX_FREED)
            freed[index] = memory;
    }
    std::free(memory);
}

} // namespace HeapWatch
