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

#include "HeapWatchRecord.h"

#include <cstddef>
#include <cstdlib>
#include <new>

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
