/*
 * Carries termination signals from a signal handler to ordinary code through a pipe. The
 * constructor claims a process-wide slot, makes the pipe and its notifier, then installs the
 * handlers; a signal writes its number as one byte, and the event loop later runs readSignals to
 * pass it on. The pipe ends and the previous handlers are statics, because a signal handler gets
 * no object pointer.
 */
#include "platform/zuterminationsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr int kNoPipe = -1;

// Read by the handler; plain ints, set before the handlers go in.
int s_readEnd = kNoPipe;
volatile sig_atomic_t s_writeEnd = kNoPipe;
std::atomic<bool> s_taken{false};
struct sigaction s_previous[kSignalCount];

// Async-signal-safe: one byte into the pipe, errno kept. A full pipe already
// holds a wake-up, so a lost byte loses nothing.
extern "C" void onSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (s_writeEnd != kNoPipe) {
        [[maybe_unused]] const ssize_t written = ::write(s_writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

ZuTerminationSignals::ZuTerminationSignals(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    // A second object stops here with m_active false, so its destructor leaves the owner's state
    // alone.
    if (s_taken.exchange(true))
        return;
    int ends[2];
    // Non-blocking ends keep the handler from hanging on a full pipe and let the read loop stop at
    // an empty one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_taken = false;
        return;
    }
    s_readEnd = ends[0];
    s_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(s_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZuTerminationSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &s_previous[i]);
    m_active = true;
}

ZuTerminationSignals::~ZuTerminationSignals()
{
    if (!m_active)
        return;
    // Handlers go back before the pipe is closed, so a signal arriving during the later steps
    // takes its previous course.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    const int writeEnd = s_writeEnd;
    s_writeEnd = kNoPipe;
    ::close(writeEnd);
    ::close(s_readEnd);
    s_readEnd = kNoPipe;
    s_taken = false;
}

bool ZuTerminationSignals::isActive() const
{
    return m_active;
}

void ZuTerminationSignals::readSignals()
{
    unsigned char bytes[kSignalCount * 4];
    ssize_t count = 0;
    int last = 0;
    // Signals that piled up become one call with the last byte: SIGINT (2), then SIGTERM (15),
    // gives 15.
    while ((count = ::read(s_readEnd, bytes, sizeof(bytes))) > 0)
        last = bytes[count - 1];
    if (last != 0 && m_handler)
        m_handler(last);
}
