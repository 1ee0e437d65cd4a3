#pragma once

#include "cloud/inetfileinformer.h"
#include "support/testwait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvanta::test {

// Told when a transfer ends; while held it keeps the transfer thread
// until released, so the transfers queued after it stay pending.
class TransferMarker : public INetFileInformer
{
public:
    void fileTransferred(const QString&, const QString&, bool, const QString&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_told = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(kDefaultWaitMs), [this] { return !m_hold; });
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = true;
        m_told = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }
    bool told()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_told;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_told = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = false;
    bool m_told = false;
};

} // namespace orvanta::test
