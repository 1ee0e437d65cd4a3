#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

// A small value of plain data that one writer publishes as a whole and any
// thread reads as a whole (a sequence lock): a reader never gets part of
// one publish with part of another. No lock, no allocation.
template <typename T>
class ZuSequenced
{
public:
    explicit ZuSequenced(const T& value = T{}) { publish(value); }

    ZuSequenced(const ZuSequenced&) = delete;
    ZuSequenced& operator=(const ZuSequenced&) = delete;

    // One writer at a time.
    void publish(const T& value)
    {
        // Here rather than at the class: a value type nested in its user is
        // complete only in function bodies.
        static_assert(std::is_trivially_copyable<T>::value, "plain data only");
        Words words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < kWords; ++i)
            m_words[i].store(words[i], std::memory_order_relaxed);
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    // Any thread: the value of one publish.
    T load() const
    {
        for (;;) {
            const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
            Words words;
            for (std::size_t i = 0; i < kWords; ++i)
                words[i] = m_words[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            const std::uint32_t after = m_sequence.load(std::memory_order_relaxed);
            if (before == after && (before & 1u) == 0) {
                T value{};
                std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
                return value;
            }
            // A publish is under way on another thread.
            std::this_thread::yield();
        }
    }

private:
    static constexpr std::size_t kWords = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    using Words = std::array<std::uint64_t, kWords>;

    std::atomic<std::uint32_t> m_sequence{0};
    std::array<std::atomic<std::uint64_t>, kWords> m_words{};
};
