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
// Each path runs in two halves, alternating, so that neither gets the
// quieter machine.
constexpr int kHalf = kEvents / 2;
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

    std::atomic<int> m_count{0};
    Clock::time_point m_arrived;
};

// Waits for the receiver to reach n; the last arrival's time.
Clock::time_point waitForCount(const std::atomic<int>& count, int n, const Clock::time_point& arrived)
{
    while (count.load(std::memory_order_acquire) < n)
        QThread::yieldCurrentThread();
    return arrived;
}

std::vector<double> loopbackLatencies(ZuMidiDevice* device)
{
    StampingReceiver receiver;
    device->addReceiver(&receiver, ZuMidiDevice::kAllPorts);
    std::vector<double> micros;
    micros.reserve(kHalf);
    for (int i = 0; i < kWarmUp + kHalf; ++i) {
        const Clock::time_point sent = Clock::now();
        ZuMidiLoopbackPorts::inject(0, 0x90, std::uint8_t(i & kSevenBits), 1);
        const Clock::time_point arrived = waitForCount(receiver.m_count, i + 1, receiver.m_arrived);
        if (i >= kWarmUp)
            micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
    device->removeReceiver(&receiver);
    return micros;
}

std::vector<double> handOffLatencies()
{
    std::mutex mutex;
    std::condition_variable wake;
    int posted = 0;
    bool stop = false;
    StampingReceiver receiver;
    const ZuMidiEvent event(0x90, 60, 1, 0.0, 0);
    std::thread consumer([&] {
        int taken = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || posted > taken; });
            if (stop)
                return;
            ++taken;
            lock.unlock();
            receiver.receiveEvent(&event, nullptr);
            lock.lock();
        }
    });
    std::vector<double> micros;
    micros.reserve(kHalf);
    for (int i = 0; i < kWarmUp + kHalf; ++i) {
        const Clock::time_point sent = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++posted;
        }
        wake.notify_one();
        const Clock::time_point arrived = waitForCount(receiver.m_count, i + 1, receiver.m_arrived);
        if (i >= kWarmUp)
            micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_one();
    consumer.join();
    return micros;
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

    std::vector<double> loopback = loopbackLatencies(device);
    std::vector<double> handOff = handOffLatencies();
    const std::vector<double> loopback2 = loopbackLatencies(device);
    const std::vector<double> handOff2 = handOffLatencies();
    loopback.insert(loopback.end(), loopback2.begin(), loopback2.end());
    handOff.insert(handOff.end(), handOff2.begin(), handOff2.end());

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
