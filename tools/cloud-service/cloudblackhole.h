#pragma once

#include <QString>
#include <atomic>
#include <thread>
#include <vector>

// A listener that accepts connections and never answers: a TLS handshake
// with it never finishes.
class CloudBlackHole
{
public:
    CloudBlackHole() = default;
    ~CloudBlackHole();
    CloudBlackHole(const CloudBlackHole&) = delete;
    CloudBlackHole& operator=(const CloudBlackHole&) = delete;

    // Listens on the IPv4 address and port; false with a reason.
    bool start(const QString& host, int port, QString* error);
    // Closes the listener and every connection it holds.
    void stop();

private:
    void run();

    int m_listener = -1;
    int m_wakeUp = -1;
    std::thread m_thread;
    std::vector<int> m_connections;
};
