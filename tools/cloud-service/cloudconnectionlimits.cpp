/*
 * Limits how long and how often clients can occupy an HTTP server. ConnectionThreads runs each
 * connection as a job on one thread; admit() takes a turn for the request's address before routing
 * and notes it in t_turn, and release() gives it back. A body read through paced() is registered
 * as a Reading while it is read, and its deadline is checked both as bytes arrive and by the
 * watchdog thread, which also catches a client that sends nothing. m_mutex guards the turns, the
 * bodies and the stop flag, and stop() wakes both the waiting requests and the watchdog.
 */
#include "cloudconnectionlimits.h"

#include "cloudrequestlog.h"

#include <chrono>
#include <deque>
#include <limits>
#include <map>
#include <sys/socket.h>
#include <system_error>
#include <vector>

namespace {

constexpr int kStatusNotServed = 404;
constexpr int kStatusStopping = 503;
constexpr qint64 kMsPerSecond = 1000;
// A connection thread with nothing to do for this long ends.
constexpr auto kIdleThreadEnd = std::chrono::seconds(10);

// The steady clock does not jump when the system time is set, so deadlines hold.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The turn the calling thread's connection holds, if any.
struct HeldTurn
{
    // Tells whose turn it is, so release() of another limits object leaves it alone. The address
    // is kept because release() gets no request to read it from.
    const CloudConnectionLimits* limits = nullptr;
    std::string address;
};
thread_local HeldTurn t_turn;

// A thread for every connection, up to a cap (further connections wait for
// one), in place of the library's fixed pool: a connection holds its thread
// as long as it is open, so a fixed pool is only as large as the number of
// clients that may be slow at once.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    ConnectionThreads(int maxThreads, std::function<void()> ended)
        : m_maxThreads(size_t(qMax(1, maxThreads)))
        , m_ended(std::move(ended))
    {
    }

    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> job) override
    {
        std::vector<std::thread> finished;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
            // Taken out before the size check below, so threads that have ended do not count
            // towards the cap.
            finished = takeFinished();
            // A woken thread counts as idle until it has the lock again, so the jobs are compared
            // with the idle threads. With one idle thread, a first job starts no new thread, but a
            // second one queued right after it does (2 > 1).
            if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
                spawn();
        }
        m_wake.notify_one();
        for (std::thread& thread : finished)
            thread.join();
    }

    // Serves the queued connections, then ends every thread.
    void shutdown() override
    {
        // The handles are moved out and joined without the lock, because the threads need it to
        // see the flag and finish. A second call, such as the destructor's, finds no handles left.
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
            for (auto& entry : m_threads)
                threads.push_back(std::move(entry.second));
            m_threads.clear();
            m_finished.clear();
        }
        m_wake.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait_for(lock, kIdleThreadEnd, [this] { return !m_jobs.empty() || m_shutdown; });
            --m_idle;
            // Empty after the wait means the idle time ran out or a shutdown began. Jobs still
            // queued at a shutdown are taken first.
            if (m_jobs.empty())
                break;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            // Gives back a turn the connection still holds, for instance when it ended without an
            // answer. It has to run on this thread, since the turn is thread-local.
            m_ended();
            lock.lock();
        }
        // In a shutdown the handle has already been taken for joining, so the id is not listed.
        if (!m_shutdown)
            m_finished.push_back(std::this_thread::get_id());
    }

    // Under the lock. Without a new thread the job waits for a running one.
    void spawn()
    {
        try {
            // The new thread first waits for the lock the caller holds, so its handle is in the
            // map before it can list itself as finished.
            std::thread thread([this] { run(); });
            const std::thread::id id = thread.get_id();
            m_threads.emplace(id, std::move(thread));
        } catch (const std::system_error&) {
        }
    }

    // Threads that ended on their own, to be joined outside the lock.
    std::vector<std::thread> takeFinished()
    {
        std::vector<std::thread> finished;
        for (const std::thread::id& id : m_finished) {
            const auto it = m_threads.find(id);
            if (it == m_threads.end())
                continue;
            finished.push_back(std::move(it->second));
            m_threads.erase(it);
        }
        m_finished.clear();
        return finished;
    }

    const size_t m_maxThreads;
    const std::function<void()> m_ended;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::map<std::thread::id, std::thread> m_threads;
    std::vector<std::thread::id> m_finished;
    size_t m_idle = 0;
    bool m_shutdown = false;
};

} // namespace

struct CloudConnectionLimits::Body
{
    // The connection's socket: a cut shuts it down, which ends a read that
    // waits for bytes at once.
    int fd = -1;
    std::string method;
    // 0 until the first read begins; later reads of the same body keep the first start.
    qint64 startMs = 0;
    qint64 received = 0;
    bool cut = false;
};

// A read of a body in progress: the watchdog sees it while it lasts, and
// never after, so it never shuts down a socket the library has closed.
class CloudConnectionLimits::Reading
{
public:
    Reading(CloudConnectionLimits& limits, const std::shared_ptr<Body>& body)
        : m_limits(limits)
        , m_body(body)
    {
        {
            std::lock_guard<std::mutex> lock(m_limits.m_mutex);
            if (m_body->startMs == 0)
                m_body->startMs = steadyMs();
            // stop() cuts just the bodies registered when it runs, so one that registers later is
            // cut here.
            if (m_limits.m_stopping)
                m_limits.cut(*m_body, steadyMs(), false);
            m_limits.m_reading.insert(m_body);
        }
        // The watchdog may be asleep without a time limit, or until a later deadline than this
        // body's.
        m_limits.m_watchWake.notify_all();
    }

    ~Reading()
    {
        std::lock_guard<std::mutex> lock(m_limits.m_mutex);
        m_limits.m_reading.erase(m_body);
    }

    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // False once the body is cut.
    bool took(size_t length)
    {
        std::lock_guard<std::mutex> lock(m_limits.m_mutex);
        if (m_body->cut)
            return false;
        // Counted before the deadline is worked out, so a chunk extends the time it is judged by.
        // The false result makes the library's reader give up.
        m_body->received += qint64(length);
        const qint64 now = steadyMs();
        if (now > m_limits.deadlineOf(*m_body))
            m_limits.cut(*m_body, now, true);
        return !m_body->cut;
    }

private:
    CloudConnectionLimits& m_limits;
    std::shared_ptr<Body> m_body;
};

CloudConnectionLimits::CloudConnectionLimits(const Options& options, CloudRequestLog& log)
    : m_options(options)
    , m_log(log)
{
    m_watchdog = std::thread([this] { watch(); });
}

CloudConnectionLimits::~CloudConnectionLimits()
{
    // Has to come before the join: watch() ends once the stop flag is set.
    stop();
    m_watchdog.join();
}

void CloudConnectionLimits::install(httplib::Server& server)
{
    // The server owns the queue it gets. The callbacks hold this object, so it must outlive the
    // server's connections.
    server.new_task_queue = [this] { return new ConnectionThreads(m_options.maxThreads, [this] { release(); }); };
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) { return admit(request, response); });
    // Called once an answer has gone out.
    server.set_logger([this](const httplib::Request&, const httplib::Response&) { release(); });
}

httplib::ContentReader CloudConnectionLimits::paced(const httplib::Request& request,
                                                    const httplib::ContentReader& reader)
{
    // Shared by both kinds of read and the watchdog's set, so the count and the cut mark carry
    // over between reads. Without TLS the descriptor stays -1, and a cut then takes effect when
    // the next chunk reaches took().
    auto body = std::make_shared<Body>();
    body->fd = request.ssl ? SSL_get_fd(request.ssl) : -1;
    body->method = request.method;
    return httplib::ContentReader(
        [this, reader, body](httplib::ContentReceiver receiver) {
            Reading reading(*this, body);
            return reader([&](const char* data, size_t length) { return reading.took(length) && receiver(data, length); });
        },
        [this, reader, body](httplib::MultipartContentHeader header, httplib::ContentReceiver receiver) {
            Reading reading(*this, body);
            // A part's header adds no bytes but is still checked against the deadline.
            return reader([&](const httplib::MultipartFormData& part) { return reading.took(0) && header(part); },
                          [&](const char* data, size_t length) { return reading.took(length) && receiver(data, length); });
        });
}

void CloudConnectionLimits::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a thread about to wait either sees the flag or gets the wake-up
        // below. These cuts are not logged, as the client was not too slow.
        m_stopping = true;
        const qint64 now = steadyMs();
        for (const std::shared_ptr<Body>& body : m_reading)
            cut(*body, now, false);
    }
    m_turns.notify_all();
    m_watchWake.notify_all();
}

CloudConnectionLimits::Load CloudConnectionLimits::load(const QString& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_addresses.find(address.toStdString());
    return it == m_addresses.end() ? Load() : it->second;
}

httplib::Server::HandlerResponse CloudConnectionLimits::admit(const httplib::Request& request,
                                                              httplib::Response& response)
{
    // A connection's earlier request has ended when its next one is in.
    release();
    // The connection is closed because the body is unread: its bytes would otherwise stand where
    // the next request should begin.
    const auto refuse = [&response](int status) {
        response.status = status;
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    };
    // The library would read such a body whole, at any pace.
    if (m_options.serves && !m_options.serves(request))
        return refuse(kStatusNotServed);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The reference stays valid during the wait: other addresses may be added to the map, and an
    // entry with a waiting request is not erased.
    Load& load = m_addresses[request.remote_addr];
    ++load.waiting;
    m_turns.wait(lock, [&] { return m_stopping || load.served < m_options.requestsPerAddress; });
    --load.waiting;
    // Stopping wins even when a turn is free. The last request to leave removes the entry.
    if (m_stopping) {
        if (load.served == 0 && load.waiting == 0)
            m_addresses.erase(request.remote_addr);
        return refuse(kStatusStopping);
    }
    ++load.served;
    t_turn.limits = this;
    t_turn.address = request.remote_addr;
    return httplib::Server::HandlerResponse::Unhandled;
}

void CloudConnectionLimits::release()
{
    // Lets release() be called after the answer, at the next request and at the connection's end,
    // while the turn is given back just once.
    if (t_turn.limits != this)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_addresses.find(t_turn.address);
        // The count drops only if the entry is found. Removing entries at zero keeps the map to
        // addresses with current requests.
        if (it != m_addresses.end() && --it->second.served <= 0 && it->second.waiting == 0)
            m_addresses.erase(it);
    }
    t_turn = HeldTurn();
    // All addresses wait on the same condition, so waking a single thread could pick one whose own
    // address is still full.
    m_turns.notify_all();
}

void CloudConnectionLimits::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const qint64 now = steadyMs();
        // Finds the earliest deadline still ahead. Bytes that arrive meanwhile only move deadlines
        // later, so the worst case is waking early and working it out again.
        qint64 next = std::numeric_limits<qint64>::max();
        for (const std::shared_ptr<Body>& body : m_reading) {
            if (body->cut)
                continue;
            const qint64 due = deadlineOf(*body);
            if (now > due)
                cut(*body, now, true);
            else
                next = qMin(next, due);
        }
        // No body has a deadline, so the wait lasts until a new body or stop() wakes it.
        if (next == std::numeric_limits<qint64>::max())
            m_watchWake.wait(lock);
        else
            m_watchWake.wait_for(lock, std::chrono::milliseconds(next - now + 1));
    }
}

qint64 CloudConnectionLimits::deadlineOf(const Body& body) const
{
    // A pace of zero or less turns the deadline off and avoids the division.
    if (m_options.bytesPerSecond <= 0)
        return std::numeric_limits<qint64>::max();
    // With the default options, a body that has brought 1048576 bytes may take 30000 + 1048576 *
    // 1000 / 16384 = 94000 ms from its start.
    return body.startMs + m_options.graceMs + body.received * kMsPerSecond / m_options.bytesPerSecond;
}

// The caller holds m_mutex, which also keeps the body's socket from being given up by its reader
// during the call.
void CloudConnectionLimits::cut(Body& body, qint64 nowMs, bool log)
{
    if (body.cut)
        return;
    body.cut = true;
    // Logged first: the log tells of the cut once the client sees it.
    if (log)
        logCut(body, nowMs);
    // Shut down and not closed: the descriptor still belongs to the library, which closes it
    // itself.
    if (body.fd >= 0)
        shutdown(body.fd, SHUT_RDWR);
}

// The time runs from the first read, not from the request's arrival: a cut 45300 ms after it is
// logged as 45.3 s.
void CloudConnectionLimits::logCut(const Body& body, qint64 nowMs)
{
    CloudRequestLog::Entry entry;
    entry.listener = m_options.listener;
    entry.request = QString::fromStdString(body.method);
    entry.session = QStringLiteral("none");
    entry.contentBytes = body.received;
    entry.outcome = QStringLiteral("body cut: %1 bytes in %2 s, slower than %3 bytes/s after the first %4 s")
                        .arg(body.received)
                        .arg(double(nowMs - body.startMs) / double(kMsPerSecond), 0, 'f', 1)
                        .arg(m_options.bytesPerSecond)
                        .arg(double(m_options.graceMs) / double(kMsPerSecond));
    m_log.add(entry);
}
