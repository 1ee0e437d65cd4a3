/*
 * Replaces the program's global operator new and delete with versions over malloc and free, so
 * that a live AllocationCounter can count what its own thread allocates. The counter's constructor
 * zeroes a thread-local count and switches counting on, the operators add to it, and the
 * destructor switches it off.
 */
#include "allocationcounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local long t_count = 0;

void* allocate(std::size_t size)
{
    if (t_counting)
        ++t_count;
    // malloc(0) may return null, which would be taken for a lack of memory and thrown as
    // bad_alloc, so an empty request takes one byte.
    if (size == 0)
        size = 1;
    if (void* memory = std::malloc(size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_counting)
        ++t_count;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_counting)
        ++t_count;
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace orvanta::test {

AllocationCounter::AllocationCounter()
{
    t_count = 0;
    t_counting = true;
}

AllocationCounter::~AllocationCounter()
{
    t_counting = false;
}

long AllocationCounter::count() const
{
    return t_count;
}

} // namespace orvanta::test
