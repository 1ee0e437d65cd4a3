#include "platform/zuwakeevent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

ZuWakeEvent::ZuWakeEvent()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ZuWakeEvent::~ZuWakeEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void ZuWakeEvent::raise()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter is readable already: nothing is lost when this fails.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void ZuWakeEvent::drain()
{
    if (m_fd < 0)
        return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
}
