/*
 * Decides, from failures kept in memory, whether a log-in attempt may have its password checked
 * now. admit() takes the longest hold of the pair, the address and the overflow bucket, and when
 * there is none counts the attempt as pending; the caller then ends it with one failed() or
 * succeeded(), which takes that count back and updates the failures. These calls and holdNow()
 * lock m_mutex, which is not recursive, so the private helpers expect it held and do not lock it.
 */
#include "cloudloginthrottle.h"

#include <QRandomGenerator>
#include <chrono>

// The overflow buckets are all made here, so a failure can be counted in them however full the
// table is. The seed is drawn once, which keeps an address in the same bucket for the object's
// life.
CloudLoginThrottle::CloudLoginThrottle(std::function<qint64()> clockMs, int maxKeys)
    : m_clockMs(std::move(clockMs))
    , m_maxKeys(maxKeys)
    , m_bucketSeed(QRandomGenerator::system()->generate())
    , m_overflow(kOverflowBuckets)
{
}

qint64 CloudLoginThrottle::delayAfter(int failures, int free)
{
    if (failures <= free)
        return 0;
    // With 3 free, 4 failures give 500 ms, 5 give 1000, 6 give 2000, and 8 or more stay at 8000.
    // The loop ends at the cap, so a huge count neither runs long nor overflows.
    qint64 delay = kFirstDelayMs;
    for (int i = free + 1; i < failures && delay < kLongestDelayMs; ++i)
        delay *= 2;
    return qMin(delay, kLongestDelayMs);
}

// Address "ab" with account "c" gives "pair:2:abc", while "a" with "bc" gives "pair:1:abc". One
// arg() call fills in both texts, so a "%3" inside the address is not replaced.
CloudLoginThrottle::Keys CloudLoginThrottle::keysOf(const QString& account, const QString& address) const
{
    // The address's length keeps every pair's key its own.
    return {QStringLiteral("pair:%1:%2%3").arg(address.size()).arg(address, account),
            QStringLiteral("address:") + address, QStringLiteral("account:") + account,
            int(qHash(address, m_bucketSeed) % uint(kOverflowBuckets))};
}

int CloudLoginThrottle::liveSpread(const Entry& entry, qint64 time)
{
    // The entry's last failure is set along with the times in its list, so once it is stale they
    // all are and no walk is needed.
    if (time - entry.lastFailureMs > kForgetMs)
        return 0;
    int live = 0;
    for (const qint64 last : entry.spread) {
        if (time - last <= kForgetMs)
            ++live;
    }
    return live;
}

int CloudLoginThrottle::freeFailures(const Keys& keys, qint64 time) const
{
    const auto account = m_entries.constFind(keys.account);
    // With 11 live addresses the account's pairs lose their free failures; with 10 they still have
    // 3.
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

qint64 CloudLoginThrottle::holdOf(int count, int pending, int free, qint64 lastFailureMs, qint64 time)
{
    // Attempts being checked count as failures: 3 failures and 1 pending with 3 free give 500 ms.
    // With nothing pending, 4 failures, the last of them 200 ms ago, leave 300 ms.
    const qint64 delay = delayAfter(count + pending, free);
    if (delay == 0)
        return 0;
    // The attempt being checked goes first; its failure starts the hold.
    if (pending > 0)
        return delay;
    return qMax<qint64>(0, lastFailureMs + delay - time);
}

qint64 CloudLoginThrottle::holdLocked(const Keys& keys, qint64 time) const
{
    // Only what the address did counts: an account that fails from many
    // addresses holds those addresses, not a new one; and its attempts
    // being checked count only once it has failed for the account.
    qint64 hold = 0;
    const auto pair = m_entries.constFind(keys.pair);
    const bool pairLive = pair != m_entries.constEnd() && time - pair->lastFailureMs <= kForgetMs && pair->failures > 0;
    if (pairLive) {
        hold = qMax(hold, holdOf(pair->failures, m_pending.value(keys.pair), freeFailures(keys, time),
                                 pair->lastFailureMs, time));
    }
    const auto address = m_entries.constFind(keys.address);
    const bool addressKnown = address != m_entries.constEnd();
    // The 0 given as an unknown address's last failure is never used: with nothing pending the
    // delay is 0, and with attempts pending holdOf() returns the whole delay first.
    hold = qMax(hold, holdOf(addressKnown ? liveSpread(*address, time) : 0, m_pending.value(keys.address), kFreeSpread,
                             addressKnown ? address->lastFailureMs : 0, time));
    const Bucket& bucket = m_overflow[size_t(keys.bucket)];
    if (bucket.failures > 0 && time - bucket.lastFailureMs <= kForgetMs) {
        // A bucket does not tell accounts apart, so the pending attempts are those of the whole
        // address.
        hold = qMax(hold, holdOf(bucket.failures, m_pending.value(keys.address), kFreeFailures, bucket.lastFailureMs,
                                 time));
    }
    return hold;
}

qint64 CloudLoginThrottle::holdNow(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return holdLocked(keysOf(account, address), now());
}

qint64 CloudLoginThrottle::admit(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Keys keys = keysOf(account, address);
    // The check and the count below share one lock, so two attempts at once cannot both pass on
    // the last free place.
    const qint64 hold = holdLocked(keys, now());
    if (hold > 0)
        return hold;
    ++m_pending[keys.pair];
    ++m_pending[keys.address];
    return 0;
}

void CloudLoginThrottle::release(const Keys& keys)
{
    for (const QString& key : {keys.pair, keys.address}) {
        const auto it = m_pending.find(key);
        // A count that reaches 0 is erased, so the table holds only keys with attempts under way.
        if (it != m_pending.end() && --*it <= 0)
            m_pending.erase(it);
    }
}

void CloudLoginThrottle::failed(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 time = now();
    const Keys keys = keysOf(account, address);
    release(keys);
    // A sweep of a full table walks all of it: at most one a second.
    if (m_entries.size() >= m_maxKeys && time - m_lastSweepMs >= kSweepIntervalMs) {
        m_lastSweepMs = time;
        forgetOld(time);
    }
    const struct
    {
        const QString& key;
        const QString& counterpart;
    } spreads[] = {{keys.account, address}, {keys.address, account}};
    for (const auto& spread : spreads) {
        // Null means the key is new and the table full: this spread goes unrecorded, but the
        // failure itself is still counted below.
        Entry* it = failingEntry(spread.key, time);
        if (!it)
            continue;
        QHash<QString, qint64>& seen = it->spread;
        // Stale counterparts are dropped only when a new one meets a full list, which spares the
        // walk otherwise.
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
    }
    Entry* pair = failingEntry(keys.pair, time);
    if (!pair) {
        // No room: counted by address alone, so a full table holds too.
        Bucket& bucket = m_overflow[size_t(keys.bucket)];
        if (time - bucket.lastFailureMs > kForgetMs)
            bucket = Bucket();
        ++bucket.failures;
        bucket.lastFailureMs = time;
        return;
    }
    ++pair->failures;
    pair->lastFailureMs = time;
}

CloudLoginThrottle::Entry* CloudLoginThrottle::failingEntry(const QString& key, qint64 time)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        // A full table still counts the keys it has.
        if (m_entries.size() >= m_maxKeys)
            return nullptr;
        it = m_entries.insert(key, Entry());
    } else if (time - it->lastFailureMs > kForgetMs) {
        *it = Entry();
    }
    // The pointer leads into m_entries, so callers finish with it before they add or remove keys.
    return &*it;
}

void CloudLoginThrottle::succeeded(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Keys keys = keysOf(account, address);
    release(keys);
    // Only this pair starts afresh. The account and address entries stay, with just each other's
    // name taken out, so failures with other counterparts still count.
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
