#pragma once

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

class CloudRequestLog;

// Keeps clients of one listener from holding it for the others: every
// connection is served on a thread of its own (up to a high cap), an
// address has at most a few requests served at once (further ones wait for
// a turn, from the moment their headers are in until an answer has gone
// out), and a request body that falls behind a pace after its first period
// is cut.
class CloudConnectionLimits
{
public:
    struct Options
    {
        // "service" or "storage", for the log.
        QString listener;
        int requestsPerAddress = 16;
        int maxThreads = 1024;
        // A body may take this long, plus a second for each bytesPerSecond
        // it brings.
        qint64 graceMs = 30000;
        qint64 bytesPerSecond = 16 * 1024;
        // Whether the listener serves the request; others are refused
        // without their body being read.
        std::function<bool(const httplib::Request&)> serves;
    };
    // Requests of one address: served now, and waiting for a turn.
    struct Load
    {
        int served = 0;
        int waiting = 0;
    };

    CloudConnectionLimits(const Options& options, CloudRequestLog& log);
    ~CloudConnectionLimits();
    CloudConnectionLimits(const CloudConnectionLimits&) = delete;
    CloudConnectionLimits& operator=(const CloudConnectionLimits&) = delete;

    // Serves the server's connections under these limits.
    void install(httplib::Server& server);
    // The request's body reader, cut once the body falls behind the pace.
    httplib::ContentReader paced(const httplib::Request& request, const httplib::ContentReader& reader);
    // Ends waits for a turn and cuts bodies being read: the listener stops.
    void stop();

    Load load(const QString& address) const;

private:
    struct Body;
    class Reading;

    httplib::Server::HandlerResponse admit(const httplib::Request& request, httplib::Response& response);
    // Gives back the turn of the calling thread's connection, if it holds one.
    void release();
    // Cuts bodies past their deadline (a thread of its own).
    void watch();
    qint64 deadlineOf(const Body& body) const;
    // Marks the body cut, ends its connection and, when asked, logs it;
    // nothing when it was cut already.
    void cut(Body& body, qint64 nowMs, bool log);
    void logCut(const Body& body, qint64 nowMs);

    Options m_options;
    CloudRequestLog& m_log;

    mutable std::mutex m_mutex;
    std::condition_variable m_turns;
    std::unordered_map<std::string, Load> m_addresses;
    std::condition_variable m_watchWake;
    std::set<std::shared_ptr<Body>> m_reading;
    bool m_stopping = false;
    std::thread m_watchdog;
};
