#pragma once

// Replaces every form of the global operator new and delete (plain, array,
// sized, non-throwing) over malloc and free, and watches them: while counting
// is on, allocations through new and new[] are counted and the largest one is
// kept; while recording is on,
// every address handed to a delete is kept in order in a fixed buffer (the
// record itself never allocates).
//
// Include it in exactly one source file of a test program. Every form is
// replaced, because a library that allocates through a form left to the
// runtime (the GL driver's compiler uses the non-throwing one, the engine
// creates its managers with it) and frees through a replaced one would hand
// memory from one allocator to the other.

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

// The replacements pair malloc with free, which GCC cannot see across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (void* memory = HeapWatch::Allocate(size, true))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* memory = HeapWatch::Allocate(size, true))
        return memory;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapWatch::Allocate(size, false);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapWatch::Allocate(size, false);
}

void operator delete(void* memory) noexcept
{
    HeapWatch::Free(memory);
}

void operator delete[](void* memory) noexcept
{
    HeapWatch::Free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    HeapWatch::Free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    HeapWatch::Free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    HeapWatch::Free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    HeapWatch::Free(memory);
}
