/*
 * Keeps faults by key in one table, with a mutex held around each access.
 */
#include "cloudfaults.h"

void CloudFaults::set(const QString& key, const CloudFault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.insert(key, fault);
}

void CloudFaults::clear(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.remove(key);
}

void CloudFaults::clearAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

std::optional<CloudFault> CloudFaults::take(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_faults.find(key);
    if (it == m_faults.end())
        return std::nullopt;
    const CloudFault fault = it.value();
    // Works on the table's entry, not the copy returned: with remaining at 2, the second take
    // erases it, while 0 or below never runs out.
    if (it->remaining > 0 && --it->remaining == 0)
        m_faults.erase(it);
    return fault;
}
