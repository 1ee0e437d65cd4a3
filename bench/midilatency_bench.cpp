// MIDI input latency: 10,000 messages, one at a time, from injection into a
// loopback input to the device's receiver (the port layer's callback thread,
// the device queue and the MIDI input thread on the way). Beside it, in the
// same run, a bare hand-off of the same messages from one thread to another
// through a mutex and a condition variable. Prints p50 and p99 of both and
// the ratio of the p99s against the target of 3.
#include "audio/zumediadevices.h"
#include "midi/imidieventreceiver.h"
#include "midi/zumididevice.h"
#include "midi/zumidievent.h"
#include "midi/zumidisys.h"
#include "midi/zummemidi.h"
#include "percentile.h"
#include "platform/zumidiloopbackports.h"
#include "platform/zumidiports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEvents = 10000;
// The two paths take turns in rounds of this many messages, so that both
// meet the same load of the machine.
constexpr int kRound = 250;
constexpr int kWarmUp = 500;
constexpr int kSevenBits = 0x7F;
constexpr double kTargetRatio = 3.0;

// Stamps each arrival; the sender waits for it before the next message.
class StampingReceiver : public IMidiEventReceiver
{
public:
    void receiveEvent(const ZuMidiEvent*, ZuMidiDevice*) override
    {
        m_arrived = Clock::now();
        m_count.fetch_add(1, std::memory_order_release);
    }

    // Waits for the next arrival; its time.
    Clock::time_point waitForNext()
    {
        ++m_expected;
        while (m_count.load(std::memory_order_acquire) < m_expected)
            QThread::yieldCurrentThread();
        return m_arrived;
    }

private:
    std::atomic<int> m_count{0};
    int m_expected = 0;
    Clock::time_point m_arrived;
};

// One message from injection into the loopback input to the receiver.
class LoopbackPath
{
public:
    explicit LoopbackPath(ZuMidiDevice* device) : m_device(device)
    {
        m_device->addReceiver(&m_receiver, ZuMidiDevice::kAllPorts);
    }
    ~LoopbackPath() { m_device->removeReceiver(&m_receiver); }

    double sendOne()
    {
        const Clock::time_point sent = Clock::now();
        ZuMidiLoopbackPorts::inject(0, 0x90, std::uint8_t(++m_sent & kSevenBits), 1);
        return std::chrono::duration<double, std::micro>(m_receiver.waitForNext() - sent).count();
    }

private:
    ZuMidiDevice* m_device;
    StampingReceiver m_receiver;
    int m_sent = 0;
};

// One message through a mutex and a condition variable to a waiting thread.
class HandOffPath
{
public:
    HandOffPath() : m_consumer([this] { consume(); }) {}
    ~HandOffPath()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_consumer.join();
    }

    double sendOne()
    {
        const Clock::time_point sent = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_posted;
        }
        m_wake.notify_one();
        return std::chrono::duration<double, std::micro>(m_receiver.waitForNext() - sent).count();
    }

private:
    void consume()
    {
        const ZuMidiEvent event(0x90, 60, 1, 0.0, 0);
        int taken = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_posted > taken; });
            if (m_stop)
                return;
            ++taken;
            lock.unlock();
            m_receiver.receiveEvent(&event, nullptr);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_posted = 0;
    bool m_stop = false;
    StampingReceiver m_receiver;
    std::thread m_consumer;
};

template <typename Path>
void measure(Path& path, int count, std::vector<double>* micros)
{
    for (int i = 0; i < count; ++i) {
        const double latency = path.sendOne();
        if (micros)
            micros->push_back(latency);
    }
}

// The registry of this process picks the loopback ports, as in the tests.
bool useLoopbackPorts(const QTemporaryDir& home)
{
    const QString folder = home.path() + "/Tarvik";
    if (!home.isValid() || !QDir().mkpath(folder))
        return false;
    QFile file(folder + "/registry.ini");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray("[HKEY_LOCAL_MACHINE\\") + ZuMidiPorts::kSettingsKey + "]\n" + ZuMidiPorts::kBackendValue + "="
               + ZuMidiPorts::kLoopbackBackend + "\n");
    file.close();
    return qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
}

void printRow(const char* what, const std::vector<double>& micros)
{
    std::printf("%-34s %10.1f %10.1f\n", what, percentile(micros, 0.5), percentile(micros, 0.99));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!useLoopbackPorts(home)) {
        std::fprintf(stderr, "cannot set up the loopback ports\n");
        return 1;
    }
    QCoreApplication application(argc, argv);
    auto* devices = new ZuMediaDevices(nullptr);
    ZuMidiLoopbackPorts::Setup setup;
    setup.inputs.append({QStringLiteral("Bench")});
    ZuMidiLoopbackPorts::setSetup(setup);
    auto* system = new ZuMidiSys(QStringLiteral("Orvanta"), nullptr);
    ZuMidiDevice* device = system->driver()->device();

    std::vector<double> loopback;
    std::vector<double> handOff;
    {
        LoopbackPath loopbackPath(device);
        HandOffPath handOffPath;
        measure(loopbackPath, kWarmUp, nullptr);
        measure(handOffPath, kWarmUp, nullptr);
        for (int done = 0; done < kEvents; done += kRound) {
            measure(loopbackPath, kRound, &loopback);
            measure(handOffPath, kRound, &handOff);
        }
    }

    std::printf("MIDI input latency, one message at a time, %d messages each\n", kEvents);
    std::printf("%-34s %10s %10s\n", "path", "p50 us", "p99 us");
    printRow("loopback input to receiver", loopback);
    printRow("bare two-thread hand-off", handOff);
    const double ratio = percentile(loopback, 0.99) / percentile(handOff, 0.99);
    std::printf("\np99 ratio loopback / hand-off: %.2fx (target within %.0fx)\n", ratio, kTargetRatio);

    delete system;
    devices->release();
    return 0;
}
