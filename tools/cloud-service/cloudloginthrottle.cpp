#include "cloudloginthrottle.h"

#include <chrono>

CloudLoginThrottle::CloudLoginThrottle(std::function<qint64()> clockMs)
    : m_clockMs(std::move(clockMs))
{
}

qint64 CloudLoginThrottle::delayAfter(int failures, int free)
{
    if (failures <= free)
        return 0;
    qint64 delay = kFirstDelayMs;
    for (int i = free + 1; i < failures && delay < kLongestDelayMs; ++i)
        delay *= 2;
    return qMin(delay, kLongestDelayMs);
}

QList<CloudLoginThrottle::Key> CloudLoginThrottle::keysOf(const QString& account, const QString& address)
{
    // The address's length keeps every pair's key its own.
    return {{QStringLiteral("pair:%1:%2%3").arg(address.size()).arg(address, account), QString(), false},
            {QStringLiteral("address:") + address, account, true},
            {QStringLiteral("account:") + account, address, true}};
}

int CloudLoginThrottle::liveSpread(const Entry& entry, qint64 time)
{
    int live = 0;
    for (const qint64 last : entry.spread) {
        if (time - last <= kForgetMs)
            ++live;
    }
    return live;
}

qint64 CloudLoginThrottle::delayOf(const Entry& entry, bool spread, qint64 time)
{
    if (time - entry.lastFailureMs > kForgetMs)
        return 0;
    return spread ? delayAfter(liveSpread(entry, time), kFreeSpread) : delayAfter(entry.failures);
}

qint64 CloudLoginThrottle::now() const
{
    if (m_clockMs)
        return m_clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 CloudLoginThrottle::waitLocked(const QList<Key>& keys, qint64 time) const
{
    qint64 wait = 0;
    for (const Key& key : keys) {
        const auto it = m_entries.constFind(key.name);
        if (it != m_entries.constEnd() && delayOf(*it, key.spread, time) > 0)
            wait = qMax(wait, it->nextMs - time);
    }
    return wait;
}

qint64 CloudLoginThrottle::waitNow(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return waitLocked(keysOf(account, address), now());
}

qint64 CloudLoginThrottle::admit(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    const QList<Key> keys = keysOf(account, address);
    const qint64 wait = waitLocked(keys, time);
    if (wait > kLongestWaitMs)
        return -1;
    // The attempt takes its turn: the next one waits a delay behind it.
    for (const Key& key : keys) {
        const auto it = m_entries.find(key.name);
        if (it == m_entries.end())
            continue;
        const qint64 delay = delayOf(*it, key.spread, time);
        if (delay > 0)
            it->nextMs = time + wait + delay;
    }
    return wait;
}

void CloudLoginThrottle::failed(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    if (m_entries.size() >= kMaxKeys)
        forgetOld(time);
    for (const Key& key : keysOf(account, address)) {
        auto it = m_entries.find(key.name);
        if (it == m_entries.end()) {
            // A full table still counts the keys it has.
            if (m_entries.size() >= kMaxKeys)
                continue;
            it = m_entries.insert(key.name, Entry());
        } else if (time - it->lastFailureMs > kForgetMs) {
            *it = Entry();
        }
        if (key.spread) {
            QHash<QString, qint64>& spread = it->spread;
            if (spread.size() >= kMaxSpread && !spread.contains(key.counterpart)) {
                for (auto old = spread.begin(); old != spread.end();) {
                    if (time - *old > kForgetMs)
                        old = spread.erase(old);
                    else
                        ++old;
                }
            }
            // A full list is far past the longest delay: it need not grow.
            if (spread.size() < kMaxSpread || spread.contains(key.counterpart))
                spread.insert(key.counterpart, time);
        } else {
            ++it->failures;
        }
        it->lastFailureMs = time;
        it->nextMs = qMax(it->nextMs, time + delayOf(*it, key.spread, time));
    }
}

void CloudLoginThrottle::succeeded(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Key& key : keysOf(account, address)) {
        const auto it = m_entries.find(key.name);
        if (it == m_entries.end())
            continue;
        if (key.spread)
            it->spread.remove(key.counterpart);
        else
            m_entries.erase(it);
    }
}

void CloudLoginThrottle::forgetOld(qint64 time)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (time - it->lastFailureMs > kForgetMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
