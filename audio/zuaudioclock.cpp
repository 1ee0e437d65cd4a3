#include "audio/zuaudioclock.h"

#include "audio/driver/zuabstractaudio.h"

namespace {

constexpr double kNanosecond = 1e-9;
// Differences of a sample or less are rounding, not drift.
constexpr qint64 kSampleTolerance = 1;

} // namespace

ZuAudioClock::ZuAudioClock(ZuAbstractAudio* stream)
    : m_stream(stream)
{
}

double ZuAudioClock::setTime(double seconds)
{
    double result = kFreeze;
    if (seconds <= kFreeze) {
        seconds = time(-1);
        result = seconds;
    }
    m_running = false;
    m_baseTime = seconds;
    return result;
}

qint64 ZuAudioClock::startRunning(double streamSeconds)
{
    // Position and time of one block, so the anchor matches the stream.
    double position = 0.0;
    double nowNs = 0.0;
    if (m_stream)
        m_stream->blockTime(&position, &nowNs);
    const double now = nowNs * kNanosecond;
    if (streamSeconds < 0)
        streamSeconds = now;
    m_startStreamTime = streamSeconds;
    m_anchor = qint64(position + (streamSeconds - now) * sampleRate());
    m_running = true;
    return m_anchor;
}

double ZuAudioClock::time(double streamSeconds)
{
    if (!m_running)
        return m_baseTime;
    if (streamSeconds < 0)
        streamSeconds = streamTime();
    return streamSeconds - m_startStreamTime + m_baseTime;
}

qint64 ZuAudioClock::clockSamplePosition()
{
    const double base = m_baseTime * sampleRate();
    if (!m_running)
        return qint64(base);
    return qint64(base + (streamPosition() - double(m_anchor)));
}

double ZuAudioClock::sampleRate()
{
    return m_stream ? m_stream->sampleRate() : 0.0;
}

void ZuAudioClock::syncSamples(qint64 position)
{
    const double rate = sampleRate();
    // A driver that reports no rate yet gives no time to follow.
    if (rate <= 0)
        return;
    if (!m_running) {
        setTime(double(position) / rate);
        return;
    }
    const qint64 difference = position - clockSamplePosition();
    const qint64 quarter = qint64(rate * kResyncSeconds);
    if (difference < -quarter || difference > quarter) {
        // Jump a quarter second ahead and start running when that moment comes.
        setTime(double(position) / rate + kResyncSeconds);
        startRunning(streamTime() + kResyncSeconds);
    } else if (difference < -kSampleTolerance || difference > kSampleTolerance) {
        m_anchor -= difference;
    }
}

void ZuAudioClock::syncTime(double seconds)
{
    if (!m_running)
        setTime(seconds);
    syncSamples(qint64(seconds * sampleRate()));
}

double ZuAudioClock::streamTime()
{
    return m_stream ? m_stream->systemTime() * kNanosecond : 0.0;
}

double ZuAudioClock::streamSamples()
{
    return streamPosition() - double(m_sampleOffset);
}

void ZuAudioClock::setSampleOffset(double samples)
{
    m_sampleOffset = qint64(streamPosition() - samples);
}

double ZuAudioClock::streamPosition()
{
    return m_stream ? m_stream->samplePosition() : 0.0;
}
