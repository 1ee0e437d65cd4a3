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

CloudLoginThrottle::Keys CloudLoginThrottle::keysOf(const QString& account, const QString& address)
{
    // The address's length keeps every pair's key its own.
    return {QStringLiteral("pair:%1:%2%3").arg(address.size()).arg(address, account),
            QStringLiteral("address:") + address, QStringLiteral("account:") + account};
}

int CloudLoginThrottle::liveSpread(const Entry& entry, qint64 time)
{
    if (time - entry.lastFailureMs > kForgetMs)
        return 0;
    int live = 0;
    for (const qint64 last : entry.spread) {
        if (time - last <= kForgetMs)
            ++live;
    }
    return live;
}

qint64 CloudLoginThrottle::pairDelay(const Entry& entry, int free, qint64 time)
{
    if (time - entry.lastFailureMs > kForgetMs)
        return 0;
    return delayAfter(entry.failures, free);
}

qint64 CloudLoginThrottle::sprayDelay(const Entry& entry, qint64 time)
{
    return delayAfter(liveSpread(entry, time), kFreeSpread);
}

int CloudLoginThrottle::freeFailures(const Keys& keys, qint64 time) const
{
    const auto account = m_entries.constFind(keys.account);
    const bool spread = account != m_entries.constEnd() && liveSpread(*account, time) > kFreeSpread;
    return spread ? 0 : kFreeFailures;
}

qint64 CloudLoginThrottle::now() const
{
    if (m_clockMs)
        return m_clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 CloudLoginThrottle::waitLocked(const Keys& keys, qint64 time, qint64* pairDelayMs, qint64* sprayDelayMs) const
{
    // Only what the address did counts before the check: an account that
    // fails from many addresses slows those addresses, not a new one.
    qint64 wait = 0;
    *pairDelayMs = 0;
    *sprayDelayMs = 0;
    const auto pair = m_entries.constFind(keys.pair);
    if (pair != m_entries.constEnd()) {
        *pairDelayMs = pairDelay(*pair, freeFailures(keys, time), time);
        if (*pairDelayMs > 0)
            wait = qMax(wait, pair->nextMs - time);
    }
    const auto address = m_entries.constFind(keys.address);
    if (address != m_entries.constEnd()) {
        *sprayDelayMs = sprayDelay(*address, time);
        if (*sprayDelayMs > 0)
            wait = qMax(wait, address->nextMs - time);
    }
    return wait;
}

qint64 CloudLoginThrottle::waitNow(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    qint64 pair = 0;
    qint64 spray = 0;
    return waitLocked(keysOf(account, address), now(), &pair, &spray);
}

qint64 CloudLoginThrottle::admit(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    const Keys keys = keysOf(account, address);
    qint64 pair = 0;
    qint64 spray = 0;
    const qint64 wait = waitLocked(keys, time, &pair, &spray);
    if (wait > kLongestWaitMs)
        return -1;
    // The attempt takes its turn: the next one waits a delay behind it.
    if (pair > 0)
        m_entries[keys.pair].nextMs = time + wait + pair;
    if (spray > 0)
        m_entries[keys.address].nextMs = time + wait + spray;
    return wait;
}

void CloudLoginThrottle::failed(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    if (m_entries.size() >= kMaxKeys)
        forgetOld(time);
    const Keys keys = keysOf(account, address);
    // The spreads first: the pair's delay depends on the account's.
    const struct
    {
        const QString& key;
        const QString& counterpart;
    } spreads[] = {{keys.account, address}, {keys.address, account}};
    for (const auto& spread : spreads) {
        Entry* it = failingEntry(spread.key, time);
        if (!it)
            continue;
        QHash<QString, qint64>& seen = it->spread;
        if (seen.size() >= kMaxSpread && !seen.contains(spread.counterpart)) {
            for (auto old = seen.begin(); old != seen.end();) {
                if (time - *old > kForgetMs)
                    old = seen.erase(old);
                else
                    ++old;
            }
        }
        // A full list is far past the longest delay: it need not grow.
        if (seen.size() < kMaxSpread || seen.contains(spread.counterpart))
            seen.insert(spread.counterpart, time);
        it->lastFailureMs = time;
        if (spread.key == keys.address)
            it->nextMs = qMax(it->nextMs, time + sprayDelay(*it, time));
    }
    Entry* pair = failingEntry(keys.pair, time);
    if (!pair)
        return;
    ++pair->failures;
    pair->lastFailureMs = time;
    pair->nextMs = qMax(pair->nextMs, time + pairDelay(*pair, freeFailures(keys, time), time));
}

CloudLoginThrottle::Entry* CloudLoginThrottle::failingEntry(const QString& key, qint64 time)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        // A full table still counts the keys it has.
        if (m_entries.size() >= kMaxKeys)
            return nullptr;
        it = m_entries.insert(key, Entry());
    } else if (time - it->lastFailureMs > kForgetMs) {
        *it = Entry();
    }
    return &*it;
}

void CloudLoginThrottle::succeeded(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Keys keys = keysOf(account, address);
    m_entries.remove(keys.pair);
    for (const auto& spread : {std::make_pair(keys.account, address), std::make_pair(keys.address, account)}) {
        const auto it = m_entries.find(spread.first);
        if (it != m_entries.end())
            it->spread.remove(spread.second);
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
