#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The sample position and the time of the latest driver block, published
// by the audio thread as one pair (a sequence lock): a reader never gets the
// position of one block with the time of another. One writer at a time;
// readers on any thread; no lock, no allocation.
class ZuBlockTime
{
public:
    // Audio thread, or while no block runs.
    void publish(double samplePosition, double systemTimeNs)
    {
        const std::uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        m_samplePosition.store(samplePosition, std::memory_order_relaxed);
        m_systemTimeNs.store(systemTimeNs, std::memory_order_relaxed);
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    // Any thread: both values of one publish.
    void read(double* samplePosition, double* systemTimeNs) const
    {
        for (;;) {
            const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
            const double position = m_samplePosition.load(std::memory_order_relaxed);
            const double time = m_systemTimeNs.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            const std::uint32_t after = m_sequence.load(std::memory_order_relaxed);
            if (before == after && (before & 1u) == 0) {
                *samplePosition = position;
                *systemTimeNs = time;
                return;
            }
            // A publish is under way on another thread.
            std::this_thread::yield();
        }
    }

    // Any thread: one value of the latest publish.
    double samplePosition() const { return m_samplePosition.load(std::memory_order_acquire); }
    double systemTimeNs() const { return m_systemTimeNs.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> m_sequence{0};
    std::atomic<double> m_samplePosition{0.0};
    std::atomic<double> m_systemTimeNs{0.0};
};
