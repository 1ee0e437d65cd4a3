#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

// Slows guessing of passwords: after a few failed log-ins of an account or
// from a client address, each further attempt for either waits a delay
// that doubles with every failure. Attempts queue behind each other, so
// parallel guesses gain nothing; one that would wait too long is refused.
class CloudLoginThrottle
{
public:
    // Failures of one key that cost nothing.
    static constexpr int kFreeFailures = 3;
    static constexpr qint64 kFirstDelayMs = 500;
    static constexpr qint64 kLongestDelayMs = 8000;
    // An attempt that would wait longer is refused at once (below the
    // client's 10 s time-out, so the client hears an answer).
    static constexpr qint64 kLongestWaitMs = 8000;
    // Failures older than this are forgotten.
    static constexpr qint64 kForgetMs = 15 * 60 * 1000;
    // Keys kept at most; forgotten ones go first.
    static constexpr int kMaxKeys = 100000;

    // The clock gives milliseconds; a steady clock when empty.
    explicit CloudLoginThrottle(std::function<qint64()> clockMs = {});

    // How long an attempt for the account from the address waits before it
    // is checked (0: at once), or -1 when it is refused without a check.
    qint64 admit(const QString& account, const QString& address);
    // The attempt failed, or succeeded (which forgets the account's failures).
    void failed(const QString& account, const QString& address);
    void succeeded(const QString& account);

    // The delay after that many failures.
    static qint64 delayAfter(int failures);
    // The wait an attempt would have now, without queueing it.
    qint64 waitNow(const QString& account, const QString& address);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastFailureMs = 0;
        // The earliest time the next attempt is checked.
        qint64 nextMs = 0;
    };

    // The entry's failures, 0 once they are forgotten.
    static int liveFailures(const Entry& entry, qint64 time);
    static QString accountKey(const QString& account);
    static QString addressKey(const QString& address);
    qint64 now() const;
    qint64 waitLocked(const QString& account, const QString& address, qint64 now) const;
    void forgetOld(qint64 now);

    std::function<qint64()> m_clockMs;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};
