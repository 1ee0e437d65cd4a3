#pragma once

// Counts the calls of the global operator new made by the calling thread
// while a counter of that thread lives. Memory that Qt takes with malloc
// is not seen.
namespace orvanta::test {

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};

} // namespace orvanta::test
