#pragma once

#include <cstddef>

// Memory the system hands out as fresh zero pages (an anonymous mapping of
// its own): it reads as zero, and no page is touched, nor costs anything,
// until its user first writes there. Given back to the system whole when
// released. Not for the audio thread: mapping and unmapping are calls into
// the system.
class ZuZeroPages
{
public:
    ZuZeroPages() = default;
    // Null when the system has no such mapping to give (or bytes is 0).
    explicit ZuZeroPages(std::size_t bytes);
    ~ZuZeroPages();

    ZuZeroPages(ZuZeroPages&& other) noexcept;
    ZuZeroPages& operator=(ZuZeroPages&& other) noexcept;
    ZuZeroPages(const ZuZeroPages&) = delete;
    ZuZeroPages& operator=(const ZuZeroPages&) = delete;

    void* data() const { return m_data; }
    // Gives the pages back; null afterwards.
    void reset();

private:
    void* m_data = nullptr;
    std::size_t m_bytes = 0;
};
