#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Guesses one account's password from many loopback addresses at a steady
// rate, as a script on many machines would: each address sends its
// attempts on schedule over connections of their own, whether or not its
// earlier ones were answered (up to a number unanswered at once), so a
// service that held attempts in its request threads would run out of them.
class CloudLoginAttack
{
public:
    struct Options
    {
        // The service.
        QString host;
        int port = 0;
        // The log-in request's tag and its payload with a wrong password.
        QString tag;
        QString payload;
        int addresses = 20;
        int attemptsPerSecond = 2;
        int unansweredPerAddress = 2;
    };
    // The answers of one address's attempts.
    struct Tally
    {
        QString address;
        // "530" (checked and wrong) and "536" (held) answers.
        int checked = 0;
        int held = 0;
        // Any other answer, or why none came.
        QStringList other;
    };

    explicit CloudLoginAttack(const Options& options);
    // Stops the attack.
    ~CloudLoginAttack();
    CloudLoginAttack(const CloudLoginAttack&) = delete;
    CloudLoginAttack& operator=(const CloudLoginAttack&) = delete;

    void start();
    // Sends no more and waits for the answers of what was sent.
    void stop();
    QVector<Tally> tallies() const;

    // The source address of the attack's address number index.
    static QString address(int index);

private:
    // One of the senders of the address number index.
    void attack(int index, int first);
    bool waitForTurn(int attempt);

    Options m_options;
    std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    QVector<Tally> m_tallies;
    std::vector<std::thread> m_threads;
};
