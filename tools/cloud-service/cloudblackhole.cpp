/*
 * Listens on an IPv4 port and holds each accepted connection open without reading or writing.
 * start() makes the listener, then the wake-up descriptor, then the thread, so run() finds both
 * descriptors ready. stop() signals the thread and joins it before it closes anything; that order
 * is why m_connections needs no lock.
 */
#include "cloudblackhole.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kBacklog = 16;

} // namespace

CloudBlackHole::~CloudBlackHole()
{
    stop();
}

bool CloudBlackHole::start(const QString& host, int port, QString* error)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // Takes dotted numbers only: a host name such as "localhost" is refused here, not looked up.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1) {
        *error = QStringLiteral("%1 is no IPv4 address").arg(host);
        return false;
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The chain ends at the first call that fails, so errno belongs to that call. The message is
    // built before stop(), whose close() could change errno.
    if (m_listener < 0 || setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0
        || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || listen(m_listener, kBacklog) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(QString::fromLocal8Bit(strerror(errno)));
        stop();
        return false;
    }
    m_wakeUp = eventfd(0, EFD_CLOEXEC);
    if (m_wakeUp < 0) {
        *error = QStringLiteral("eventfd: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        stop();
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void CloudBlackHole::stop()
{
    // Not joinable after a failed start or an earlier stop, so stop() can be repeated.
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof(one));
        m_thread.join();
    }
    for (const int fd : m_connections)
        close(fd);
    m_connections.clear();
    if (m_listener >= 0)
        close(m_listener);
    if (m_wakeUp >= 0)
        close(m_wakeUp);
    m_listener = -1;
    m_wakeUp = -1;
}

// Accepts and keeps every connection; what the peers send stays unread.
void CloudBlackHole::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wakeUp, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listener, so a stream of new connections cannot delay the end.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_connections.push_back(fd);
        }
    }
}
