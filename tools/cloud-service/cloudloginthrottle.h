#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

// Slows guessing of passwords. After a few failed log-ins of an account
// from an address, that address's next attempt for the account is held for
// a delay after its last failure, doubling with every failure; other
// accounts log in from the address as before. A held attempt is refused at
// once, its password unchecked, and changes nothing: no request waits out
// a hold. Beyond the free failures the attempts are checked one at a time
// (one being checked holds the others), so parallel guesses gain nothing;
// an address that has not failed for an account is never held for
// attempts of it at once, only for more than kFreeSpread of the address's
// attempts at once.
// An address whose log-ins failed for many accounts (a spray) is held the
// same way for every account. An account whose log-ins failed from many
// addresses loses the free failures: every address that fails for it is
// held from its first failure on, while an address that has not failed for
// it is not, so many addresses cannot lock its owner out. A full table
// still counts: a failure it has no room for is counted by address alone,
// in a fixed table of counts by a hash of the address.
class CloudLoginThrottle
{
public:
    // Failures of an account from one address that cost nothing: the
    // attempt after the next one is held.
    static constexpr int kFreeFailures = 3;
    // Accounts that may fail from one address before every attempt of that
    // address is held, and addresses one account may fail from before its
    // failures cost from the first.
    static constexpr int kFreeSpread = 10;
    static constexpr qint64 kFirstDelayMs = 500;
    static constexpr qint64 kLongestDelayMs = 8000;
    // Failures older than this are forgotten.
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;
    // Keys kept at most, and accounts (addresses) kept per address
    // (account); forgotten ones go first.
    static constexpr int kMaxKeys = 100000;
    static constexpr int kMaxSpread = 1000;
    // Counts by address of the failures a full table has no room for.
    static constexpr int kOverflowBuckets = 65536;
    static constexpr qint64 kSweepIntervalMs = 1000;

    // The clock gives milliseconds; a steady clock when empty. maxKeys
    // bounds the table (small in tests).
    explicit CloudLoginThrottle(std::function<qint64()> clockMs = {}, int maxKeys = kMaxKeys);

    // 0 when the attempt of the account from the address is checked now;
    // it then counts as a failure until failed() or succeeded() ends it.
    // Otherwise how long it is held yet (at least 1 ms): it is refused.
    qint64 admit(const QString& account, const QString& address);
    // The admitted attempt failed, or succeeded (which forgets the
    // account's failures from that address).
    void failed(const QString& account, const QString& address);
    void succeeded(const QString& account, const QString& address);

    // The delay after that many failures of which the first free ones cost nothing.
    static qint64 delayAfter(int failures, int free = kFreeFailures);
    // How long an attempt would be held now (0: not at all), without admitting it.
    qint64 holdNow(const QString& account, const QString& address);

private:
    struct Entry
    {
        // Failures of the account from the address.
        int failures = 0;
        // Of an address: the accounts that failed from it; of an account:
        // the addresses it failed from; each with its last failure.
        QHash<QString, qint64> spread;
        qint64 lastFailureMs = 0;
    };
    // The keys of an attempt: the pair of account and address, the address
    // (the accounts that failed from it) and the account (the addresses it
    // failed from).
    struct Keys
    {
        QString pair;
        QString address;
        QString account;
        // Of the address in the overflow counts.
        int bucket = 0;
    };
    // Failures of the addresses of one bucket the table had no room for.
    struct Bucket
    {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };

    Keys keysOf(const QString& account, const QString& address) const;
    static int liveSpread(const Entry& entry, qint64 time);
    // The free failures of the account's pairs now.
    int freeFailures(const Keys& keys, qint64 time) const;
    qint64 now() const;
    // How long an attempt is held at the time.
    qint64 holdLocked(const Keys& keys, qint64 time) const;
    // The hold of one key: count failures (with the attempts being checked
    // counted as failures), the last at lastFailureMs, free of them free.
    static qint64 holdOf(int count, int pending, int free, qint64 lastFailureMs, qint64 time);
    // Ends an admitted attempt.
    void release(const Keys& keys);
    void forgetOld(qint64 now);
    // The entry of a key for a new failure: made when missing, emptied
    // when its failures are forgotten; null when the table is full.
    Entry* failingEntry(const QString& key, qint64 time);

    std::function<qint64()> m_clockMs;
    int m_maxKeys;
    // Random, so no one picks addresses that share a bucket with another.
    uint m_bucketSeed;
    std::mutex m_mutex;
    std::vector<Bucket> m_overflow;
    // When a full table was last swept of forgotten keys.
    qint64 m_lastSweepMs = std::numeric_limits<qint64>::min() / 2;
    QHash<QString, Entry> m_entries;
    // Attempts being checked, by pair and address key; no more than the
    // requests the service runs at once.
    QHash<QString, int> m_pending;
};
