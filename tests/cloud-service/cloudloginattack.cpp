#include "cloudloginattack.h"

#include "cloudrawclient.h"

namespace {

constexpr char kCheckedCode[] = "530";
constexpr char kHeldCode[] = "536";
constexpr int kMillisecondsPerSecond = 1000;

// The text of tag > error, or of the whole body when it has none.
QString errorOf(const CloudTestReply& reply, const QString& tag)
{
    const QString text = reply.errorText(tag);
    return text.isEmpty() ? QString::fromUtf8(reply.body.left(200)) : text;
}

} // namespace

CloudLoginAttack::CloudLoginAttack(const Options& options)
    : m_options(options)
{
    for (int i = 0; i < m_options.addresses; ++i) {
        Tally tally;
        tally.address = address(i);
        m_tallies.append(tally);
    }
}

CloudLoginAttack::~CloudLoginAttack()
{
    stop();
}

QString CloudLoginAttack::address(int index)
{
    // Apart from the service's own 127.0.0.x addresses and the clients'.
    return QStringLiteral("127.0.1.%1").arg(index + 1);
}

void CloudLoginAttack::start()
{
    m_start = std::chrono::steady_clock::now();
    for (int a = 0; a < m_options.addresses; ++a) {
        for (int first = 0; first < m_options.unansweredPerAddress; ++first)
            m_threads.emplace_back([this, a, first] { attack(a, first); });
    }
}

void CloudLoginAttack::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

QVector<CloudLoginAttack::Tally> CloudLoginAttack::tallies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tallies;
}

bool CloudLoginAttack::waitForTurn(int attempt)
{
    // The schedule sets the pace: attempts go out at the rate, not when
    // the earlier ones are answered.
    const auto due = m_start + std::chrono::milliseconds(qint64(attempt) * kMillisecondsPerSecond
                                                         / qMax(1, m_options.attemptsPerSecond));
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopped.wait_until(lock, due, [this] { return m_stopping; });
}

// One of an address's senders: it sends the address's attempts first,
// first + unansweredPerAddress, ... each once the one before was answered.
void CloudLoginAttack::attack(int index, int first)
{
    const CloudRawClient client(address(index), m_options.host, m_options.port);
    for (int attempt = first; waitForTurn(attempt); attempt += m_options.unansweredPerAddress) {
        const CloudTestReply reply = client.post(m_options.tag, m_options.payload);
        const QString error = reply.status ? errorOf(reply, m_options.tag) : reply.errorString;
        std::lock_guard<std::mutex> lock(m_mutex);
        Tally& tally = m_tallies[index];
        if (error.startsWith(QLatin1String(kCheckedCode)))
            ++tally.checked;
        else if (error.startsWith(QLatin1String(kHeldCode)))
            ++tally.held;
        else
            tally.other.append(error);
    }
}
