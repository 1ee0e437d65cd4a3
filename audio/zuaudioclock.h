#pragma once

#include "audio/zuclock.h"

class ZuAbstractAudio;

// Clock that runs with an audio stream and resynchronises itself when the
// position it is told drifts by more than a quarter of a second.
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

    void syncSamples(qint64 position) override;
    void syncTime(double seconds) override;

    double streamTime() override;
    double streamSamples() override;
    void setSampleOffset(double samples) override;

    // Largest drift, in seconds, corrected by moving the anchor alone.
    static constexpr double kResyncSeconds = 0.25;

private:
    double streamPosition();

    double m_baseTime = 0.0;
    double m_startStreamTime = 0.0;
    qint64 m_anchor = 0;
    qint64 m_sampleOffset = 0;
    ZuAbstractAudio* m_stream = nullptr;
    bool m_running = false;
};
