#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

// Slows guessing of passwords. After a few failed log-ins of an account
// from an address, each further attempt of that address for that account
// waits a delay that doubles with every failure; other accounts log in from
// the address as before. An address whose log-ins failed for many accounts
// (a spray) is slowed for every account. An account whose log-ins failed
// from many addresses loses the free failures: every address that fails for
// it is slowed from its first failure on, while an address that has not
// failed for it is not, so many addresses cannot lock its owner out.
// Attempts queue behind each other, so parallel guesses gain nothing; one
// that would wait too long is refused.
class CloudLoginThrottle
{
public:
    // Failures of an account from one address that cost nothing.
    static constexpr int kFreeFailures = 3;
    // Accounts that may fail from one address before every attempt of that
    // address waits, and addresses one account may fail from before its
    // failures cost from the first.
    static constexpr int kFreeSpread = 10;
    static constexpr qint64 kFirstDelayMs = 500;
    static constexpr qint64 kLongestDelayMs = 8000;
    // An attempt that would wait longer is refused at once (below the
    // client's 10 s time-out, so the client hears an answer).
    static constexpr qint64 kLongestWaitMs = 8000;
    // Failures older than this are forgotten.
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;
    // Keys kept at most, and accounts (addresses) kept per address
    // (account); forgotten ones go first.
    static constexpr int kMaxKeys = 100000;
    static constexpr int kMaxSpread = 1000;

    // The clock gives milliseconds; a steady clock when empty.
    explicit CloudLoginThrottle(std::function<qint64()> clockMs = {});

    // How long an attempt for the account from the address waits before it
    // is checked (0: at once), or -1 when it is refused without a check.
    qint64 admit(const QString& account, const QString& address);
    // The attempt failed, or succeeded (which forgets the account's
    // failures from that address).
    void failed(const QString& account, const QString& address);
    void succeeded(const QString& account, const QString& address);

    // The delay after that many failures of which the first free ones cost nothing.
    static qint64 delayAfter(int failures, int free = kFreeFailures);
    // The wait an attempt would have now, without queueing it.
    qint64 waitNow(const QString& account, const QString& address);

private:
    struct Entry
    {
        // Failures of the account from the address.
        int failures = 0;
        // Of an address: the accounts that failed from it; of an account:
        // the addresses it failed from; each with its last failure.
        QHash<QString, qint64> spread;
        qint64 lastFailureMs = 0;
        // The earliest time the next attempt is checked.
        qint64 nextMs = 0;
    };
    // The keys of an attempt: the pair of account and address, the address
    // (the accounts that failed from it) and the account (the addresses it
    // failed from).
    struct Keys
    {
        QString pair;
        QString address;
        QString account;
    };

    static Keys keysOf(const QString& account, const QString& address);
    static int liveSpread(const Entry& entry, qint64 time);
    // The entry's delay now, 0 once its failures are forgotten: of a pair
    // with that many free failures, or of an address's spray.
    static qint64 pairDelay(const Entry& entry, int free, qint64 time);
    static qint64 sprayDelay(const Entry& entry, qint64 time);
    // The free failures of the account's pairs now.
    int freeFailures(const Keys& keys, qint64 time) const;
    qint64 now() const;
    // The wait of an attempt and the delays it would queue behind it.
    qint64 waitLocked(const Keys& keys, qint64 time, qint64* pairDelayMs, qint64* sprayDelayMs) const;
    void forgetOld(qint64 now);
    // The entry of a key for a new failure: made when missing, emptied
    // when its failures are forgotten; null when the table is full.
    Entry* failingEntry(const QString& key, qint64 time);

    std::function<qint64()> m_clockMs;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};
