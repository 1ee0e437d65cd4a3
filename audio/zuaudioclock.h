#pragma once

#include "audio/driver/zusequenced.h"
#include "audio/zuclock.h"

#include <atomic>

class ZuAbstractAudio;

// Clock that runs with an audio stream and resynchronises itself when the
// position it is told drifts by more than a quarter of a second. The GUI
// thread sets, starts, stops and resyncs it; any thread reads it, and sees
// the state of one change as a whole.
class ZuAudioClock : public ZuClock
{
public:
    // The driver device is the stream; not owned, it must outlive the clock.
    explicit ZuAudioClock(ZuAbstractAudio* stream);

    double setTime(double seconds) override;
    qint64 startRunning(double streamSeconds) override;
    double time(double streamSeconds = -1) override;
    qint64 clockSamplePosition() override;
    double sampleRate() override;
    // The driver device's system time. Any thread.
    double timeValue() override;

    void syncSamples(qint64 position) override;
    void syncTime(double seconds) override;

    double streamTime() override;
    double streamSamples() override;
    void setSampleOffset(double samples) override;

    // Largest drift, in seconds, corrected by moving the anchor alone.
    static constexpr double kResyncSeconds = 0.25;

private:
    // What a change publishes at once.
    struct State
    {
        double baseTime = 0.0;
        double startStreamTime = 0.0;
        qint64 anchor = 0;
        bool running = false;
    };

    double streamPosition();
    double timeOf(const State& state, double streamSeconds);
    qint64 samplePositionOf(const State& state);
    // Run from the stream time on; answers the anchor.
    qint64 run(State& state, double streamSeconds);

    ZuSequenced<State> m_state;
    std::atomic<qint64> m_sampleOffset{0};
    ZuAbstractAudio* m_stream = nullptr;
};
