/*
 * Owns one memory mapping, unmapped through reset by both the destructor and move assignment. A
 * null pointer with size zero means nothing is held, and a move leaves its source that way, so two
 * objects never unmap the same area.
 */
#include "platform/zuzeropages.h"

#include <sys/mman.h>

#include <utility>

ZuZeroPages::ZuZeroPages(std::size_t bytes)
{
    if (bytes == 0)
        return;
    void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return;
    m_data = area;
    m_bytes = bytes;
}

ZuZeroPages::~ZuZeroPages()
{
    reset();
}

ZuZeroPages::ZuZeroPages(ZuZeroPages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

ZuZeroPages& ZuZeroPages::operator=(ZuZeroPages&& other) noexcept
{
    // Without this test, self-assignment would unmap the very pages it should keep.
    if (this != &other) {
        reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void ZuZeroPages::reset()
{
    if (m_data)
        munmap(m_data, m_bytes);
    m_data = nullptr;
    m_bytes = 0;
}
