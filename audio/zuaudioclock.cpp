/*
 * Turns a driver's stream time and sample position into a clock that can be set, frozen, run and
 * pulled into line. Each change loads a copy of the state, edits it and publishes it whole, which
 * relies on one thread making the changes; readers compute from a single loaded copy. A stopped
 * clock answers its base time, a running one adds what the stream has advanced since the start.
 */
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
    State state = m_state.load();
    double result = kFreeze;
    // A value of kFreeze or below holds the clock at the time it shows now and returns that time;
    // any other value is taken over and kFreeze comes back.
    if (seconds <= kFreeze) {
        seconds = timeOf(state, -1);
        result = seconds;
    }
    state.running = false;
    state.baseTime = seconds;
    m_state.publish(state);
    return result;
}

qint64 ZuAudioClock::startRunning(double streamSeconds)
{
    State state = m_state.load();
    const qint64 anchor = run(state, streamSeconds);
    m_state.publish(state);
    return anchor;
}

qint64 ZuAudioClock::run(State& state, double streamSeconds)
{
    // Position and time of one block, so the anchor matches the stream.
    double position = 0.0;
    double nowNs = 0.0;
    if (m_stream)
        m_stream->blockTime(&position, &nowNs);
    const double now = nowNs * kNanosecond;
    if (streamSeconds < 0)
        streamSeconds = now;
    state.startStreamTime = streamSeconds;
    // The anchor is the stream position at which the start falls: at 48000 Hz, with the stream at
    // sample 48000 and time 1.0, a start at 1.25 gives 48000 + 0.25 * 48000 = 60000.
    state.anchor = qint64(position + (streamSeconds - now) * sampleRate());
    state.running = true;
    return state.anchor;
}

double ZuAudioClock::time(double streamSeconds)
{
    return timeOf(m_state.load(), streamSeconds);
}

double ZuAudioClock::timeOf(const State& state, double streamSeconds)
{
    if (!state.running)
        return state.baseTime;
    if (streamSeconds < 0)
        streamSeconds = streamTime();
    return streamSeconds - state.startStreamTime + state.baseTime;
}

// Audio thread as well.
qint64 ZuAudioClock::clockSamplePosition()
{
    return samplePositionOf(m_state.load());
}

qint64 ZuAudioClock::samplePositionOf(const State& state)
{
    const double base = state.baseTime * sampleRate();
    if (!state.running)
        return qint64(base);
    return qint64(base + (streamPosition() - double(state.anchor)));
}

double ZuAudioClock::timeValue()
{
    return m_stream ? m_stream->systemTime() * kNanosecond : 0.0;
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
    State state = m_state.load();
    if (!state.running) {
        state.baseTime = double(position) / rate;
        m_state.publish(state);
        return;
    }
    const qint64 difference = position - samplePositionOf(state);
    const qint64 quarter = qint64(rate * kResyncSeconds);
    if (difference < -quarter || difference > quarter) {
        // Jump a quarter second ahead and start running when that moment
        // comes, in one change.
        state.baseTime = double(position) / rate + kResyncSeconds;
        // The position reads right at once: at 48000 Hz, told 96000, the base becomes 108000 and
        // the anchor lies 12000 ahead, which gives 96000 now.
        run(state, streamTime() + kResyncSeconds);
        m_state.publish(state);
    } else if (difference < -kSampleTolerance || difference > kSampleTolerance) {
        // A lower anchor raises the position: told 1010 while showing 1000, it drops by 10.
        state.anchor -= difference;
        m_state.publish(state);
    }
}

void ZuAudioClock::syncTime(double seconds)
{
    if (!m_state.load().running)
        setTime(seconds);
    syncSamples(qint64(seconds * sampleRate()));
}

double ZuAudioClock::streamTime()
{
    return m_stream ? m_stream->systemTime() * kNanosecond : 0.0;
}

double ZuAudioClock::streamSamples()
{
    return streamPosition() - double(m_sampleOffset.load());
}

void ZuAudioClock::setSampleOffset(double samples)
{
    // Chosen so that streamSamples() reads the given value now: at position 5000, a value of 1000
    // stores 4000.
    m_sampleOffset.store(qint64(streamPosition() - samples));
}

double ZuAudioClock::streamPosition()
{
    return m_stream ? m_stream->samplePosition() : 0.0;
}
