#pragma once

#include <atomic>

// Lets one writer retire state that readers on other threads may still be
// using, without a lock: readers mark their reads, and the writer, after
// publishing the new state, waits only for the reads that began before it.
// Reads that begin later are counted apart, so a reader that never pauses
// cannot hold the writer off. One writer thread at a time; any number of
// reader threads; no allocation.
class ZuReadEpoch
{
public:
    // Marks one read for as long as it lives. Any thread.
    class Reader
    {
    public:
        explicit Reader(ZuReadEpoch& epoch) : m_epoch(epoch), m_slot(epoch.enter()) {}
        ~Reader() { m_epoch.leave(m_slot); }

        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

    private:
        ZuReadEpoch& m_epoch;
        int m_slot;
    };

    // Writer: returns once every read that had begun by the time of the call
    // has ended. Publish the new state (sequentially consistent) first.
    void waitOutReaders();

private:
    int enter();
    void leave(int slot);

    std::atomic<unsigned> m_epoch{0};
    std::atomic<int> m_readers[2] = {{0}, {0}};
};
