#include "cloudloginthrottle.h"

#include <chrono>

CloudLoginThrottle::CloudLoginThrottle(std::function<qint64()> clockMs)
    : m_clockMs(std::move(clockMs))
{
}

qint64 CloudLoginThrottle::delayAfter(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    qint64 delay = kFirstDelayMs;
    for (int i = kFreeFailures + 1; i < failures && delay < kLongestDelayMs; ++i)
        delay *= 2;
    return qMin(delay, kLongestDelayMs);
}

int CloudLoginThrottle::liveFailures(const Entry& entry, qint64 time)
{
    return time - entry.lastFailureMs > kForgetMs ? 0 : entry.failures;
}

QString CloudLoginThrottle::accountKey(const QString& account)
{
    return QStringLiteral("name:") + account;
}

QString CloudLoginThrottle::addressKey(const QString& address)
{
    return QStringLiteral("address:") + address;
}

qint64 CloudLoginThrottle::now() const
{
    if (m_clockMs)
        return m_clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 CloudLoginThrottle::waitLocked(const QString& account, const QString& address, qint64 time) const
{
    qint64 wait = 0;
    for (const QString& key : {accountKey(account), addressKey(address)}) {
        const auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd() && delayAfter(liveFailures(*it, time)) > 0)
            wait = qMax(wait, it->nextMs - time);
    }
    return wait;
}

qint64 CloudLoginThrottle::waitNow(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return waitLocked(account, address, now());
}

qint64 CloudLoginThrottle::admit(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    const qint64 wait = waitLocked(account, address, time);
    if (wait > kLongestWaitMs)
        return -1;
    // The attempt takes its turn: the next one waits a delay behind it.
    for (const QString& key : {accountKey(account), addressKey(address)}) {
        const auto it = m_entries.find(key);
        if (it != m_entries.end() && delayAfter(liveFailures(*it, time)) > 0)
            it->nextMs = time + wait + delayAfter(it->failures);
    }
    return wait;
}

void CloudLoginThrottle::failed(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    if (m_entries.size() >= kMaxKeys)
        forgetOld(time);
    for (const QString& key : {accountKey(account), addressKey(address)}) {
        auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            // A full table still counts the keys it has.
            if (m_entries.size() >= kMaxKeys)
                continue;
            it = m_entries.insert(key, Entry());
        } else if (liveFailures(*it, time) == 0) {
            *it = Entry();
        }
        ++it->failures;
        it->lastFailureMs = time;
        it->nextMs = qMax(it->nextMs, time + delayAfter(it->failures));
    }
}

void CloudLoginThrottle::succeeded(const QString& account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove(accountKey(account));
}

void CloudLoginThrottle::forgetOld(qint64 time)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (liveFailures(*it, time) == 0)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
