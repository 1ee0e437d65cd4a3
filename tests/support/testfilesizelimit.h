#pragma once

#include <csignal>

#include <sys/resource.h>

// Lets this process's files grow to a size and no further, as a full disk
// would: a write beyond it fails (EFBIG) instead of raising a signal. The
// limit holds for every thread of the process until the guard goes, so use
// it where no other thread writes files meanwhile, or in a peer process of
// its own.
namespace orvanta::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace orvanta::test
