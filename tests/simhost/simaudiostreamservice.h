#pragma once

#include "host/hostapi/ihostaudiostreamservice.h"
#include "simhost/simobject.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Tarvik {
class IAudioStreamAccessor;
}

namespace SimHost {

// The host's pulling of a plug-in's audio stream. A start (logged) holds
// the stream and a reader made from it; a stop (logged) lets both go. The
// host pulls on the calling thread (pull), or on a thread of its own that
// reads blocks of one size until stopped. Reads are not logged: the log
// belongs to the configuring thread.
class SimAudioStreamService : public SimObject, public Tarvik::IHostAudioStreamService
{
public:
    // What pull answers while no stream is held.
    static constexpr std::int32_t kNoStream = -1;

    explicit SimAudioStreamService(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // A start of another stream replaces the one held; of the same one it
    // keeps it and its reader.
    Tarvik::tresult startPulling(Tarvik::IAudioStream* stream, std::int32_t value, std::int32_t mask,
                                 bool flag) override;
    Tarvik::tresult stopPulling() override;

    // The stream held since the last start, or null.
    Tarvik::IAudioStream* stream() const { return m_stream; }
    Tarvik::IAudioStreamAccessor* reader() const { return m_reader; }

    // Reads frames on the calling thread into lastRead (interleaved, the
    // stream's channels); answers the read's result, or kNoStream.
    std::int32_t pull(std::int32_t frames);
    const std::vector<float>& lastRead() const { return m_lastRead; }

    // A thread of the host reads blocks of frames from the held stream
    // until stopThread or the module's stop; false without a stream or
    // while one runs.
    bool startThread(std::int32_t frames);
    void stopThread();
    bool isThreadRunning() const { return m_thread.joinable(); }
    // Reads of the thread so far, and those that failed.
    int threadReads() const { return m_threadReads.load(); }
    int threadFailures() const { return m_threadFailures.load(); }

private:
    ~SimAudioStreamService() override;

    void letGo();

    Tarvik::IAudioStream* m_stream = nullptr;
    Tarvik::IAudioStreamAccessor* m_reader = nullptr;
    std::vector<float> m_lastRead;
    std::thread m_thread;
    std::atomic<bool> m_stopThread{false};
    std::atomic<int> m_threadReads{0};
    std::atomic<int> m_threadFailures{0};
};

} // namespace SimHost
