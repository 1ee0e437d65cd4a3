// Reads MIDI files in a process of its own, for the tests:
//   read <file>: reads the file whole into memory, then through the reader,
//     and prints "read=<0|1> events=<n> counted=<0|1> growth=<KiB>": the
//     result, the events, whether the file was refused for its event count,
//     and how far the resident memory peaked above where it was before
//     (the peak started again there where the system allows).
//   exit-during-read <file>: starts a read of the file through the loader
//     that lasts until it is abandoned (or a minute passes), then ends its
//     application; prints "abandoned" or "not abandoned" as the read ends,
//     and "delivered" should the read reach its caller.
#include "midi/zumidifileloader.h"
#include "midi/zumidifilereader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/resource.h>

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
// The longest a read waits to be abandoned.
constexpr qint64 kAbandonWaitMs = 60000;
constexpr std::chrono::milliseconds kPollInterval{1};

qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 without it.
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the resident peak again from the current size, so that what
// start-up touched (a sanitizer's own tables, say) does not hide the read.
bool restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

int readFile(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return kFailed;
    const QByteArray bytes = file.readAll();
    const bool restarted = restartPeak() && statusKiB("VmHWM") >= 0;
    const qint64 before = restarted ? statusKiB("VmRSS") : peakResidentKiB();
    bool read = false;
    int events = 0;
    bool counted = false;
    {
        ZuMidiFileReader reader;
        read = reader.readData(bytes);
        events = reader.events().size();
        counted = reader.errorString().contains(QString::number(ZuMidiFileReader::kMaxEvents));
    }
    std::printf("read=%d events=%d counted=%d growth=%lld\n", read ? 1 : 0, events, counted ? 1 : 0,
                static_cast<long long>(std::max<qint64>((restarted ? statusKiB("VmHWM") : peakResidentKiB()) - before, 0)));
    return 0;
}

// Whether the read started; outlives the application.
std::mutex g_mutex;
std::condition_variable g_changed;
bool g_started = false;

// Started, it waits until the read is abandoned.
class WaitingReader : public ZuMidiFileReader
{
public:
    bool read(const QString&) override
    {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_started = true;
            g_changed.notify_all();
        }
        QElapsedTimer waited;
        waited.start();
        while (!isCancelled() && waited.elapsed() < kAbandonWaitMs)
            std::this_thread::sleep_for(kPollInterval);
        std::printf(isCancelled() ? "abandoned\n" : "not abandoned\n");
        std::fflush(stdout);
        return false;
    }
};

int exitDuringRead(int& argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ZuMidiFileLoader::setReaderFactory([] { return std::make_unique<WaitingReader>(); });
    ZuMidiFileLoader::load(QString::fromLocal8Bit(argv[2]), [](ZuMidiFile*) {
        std::printf("delivered\n");
        std::fflush(stdout);
    });
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_changed.wait_for(lock, std::chrono::milliseconds(kAbandonWaitMs), [] { return g_started; }))
        return kFailed;
    // The application goes now, with the read still running.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "read") == 0)
        return readFile(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "exit-during-read") == 0)
        return exitDuringRead(argc, argv);
    std::fprintf(stderr, "usage: %s read|exit-during-read <file>\n", argv[0]);
    return kUsage;
}
