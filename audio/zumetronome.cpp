/*
 * Renders a click track from two prepared tables, Hi for the first beat of a bar and Lo for the
 * others. Switching and volume changes go into atomics that process reads, while changes of pitch,
 * length or sample rate rebuild both tables under the lock. process works out each sample from the
 * transport position alone, so no phase is carried between blocks and a jump needs no reset.
 */
#include "audio/zumetronome.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"

#include <algorithm>
#include <cmath>

namespace {

// These are values before scaling: volume 0.25 gives a gain of 0.5, frequencies 0.11 and 0.22 give
// 440 and 880 Hz, and length 0.05 gives 25 ms.
constexpr double kStartVolume = 0.25;
constexpr double kStartFreqLo = 0.11;
constexpr double kStartFreqHi = 0.22;
constexpr double kStartLength = 0.05;
// Value to Hz, to seconds and to gain.
constexpr double kFreqScale = 4000.0;
constexpr double kLowestFreq = 40.0;
constexpr double kLengthScale = 0.5;
constexpr float kGainScale = 2.0f;
// Clicks are at least this long, in an even number of frames.
constexpr std::uint32_t kShortestClick = 80;
constexpr std::uint32_t kEvenMask = ~std::uint32_t(1);

// A decaying square wave starting at -1.
void fillClick(float* click, std::uint32_t length, double halfPeriod)
{
    double sign = -1.0;
    double envelope = 1.0;
    double counter = 0.0;
    const double decay = 1.0 / double(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        click[i] = float(sign * envelope);
        counter += 1.0;
        if (counter >= halfPeriod) {
            // Subtracting rather than zeroing keeps the fraction. A half period of 54.55 gives
            // runs of 55, 55 and 54 samples, which hold the pitch on average.
            counter -= halfPeriod;
            sign = -sign;
        }
        // The clamp keeps rounding from pushing the envelope below 0, which would flip the sign.
        envelope = std::max(0.0, envelope - decay);
    }
}

std::uint32_t clickLength(double lengthValue, double rate)
{
    const double frames = lengthValue * rate * kLengthScale;
    // The test keeps a negative number out of the unsigned conversion. Length 0.05 at 44100 Hz
    // gives 1102.5 frames, cut to 1102.
    const std::uint32_t even = frames > 0 ? std::uint32_t(frames) & kEvenMask : 0;
    return std::max(even, kShortestClick);
}

double halfPeriod(double freqValue, double rate)
{
    // Value 0.11 at 48000 Hz gives 48000 / 440 / 2, about 54.55 frames. The lower limit avoids a
    // division by zero at value 0.
    return rate / std::max(kFreqScale * freqValue, kLowestFreq) * 0.5;
}

} // namespace

ZuMetronome::ZuMetronome(ZuTransport* transport, ZuObject* owner)
    : ZuAudioValueContainer(QStringLiteral("ZuMetronome"), nullptr, owner)
    , m_transport(transport)
{
    // buildClicks returns at once while this is set, so the tables are built only after the values
    // exist.
    m_building = true;
    setBusType(kBusTypeStereo, 0);
    addValue(QStringLiteral("Active"), ActiveId, 0.0, true, false);
    addValue(QStringLiteral("Volume Lo"), VolumeLoId, kStartVolume, true, false);
    addValue(QStringLiteral("Volume Hi"), VolumeHiId, kStartVolume, true, false);
    addValue(QStringLiteral("Freq Lo"), FreqLoId, kStartFreqLo, true, false);
    addValue(QStringLiteral("Freq Hi"), FreqHiId, kStartFreqHi, true, false);
    addValue(QStringLiteral("Length Lo"), LengthLoId, kStartLength, true, false);
    addValue(QStringLiteral("Length Hi"), LengthHiId, kStartLength, true, false);
    m_loGain.store(float(kStartVolume) * kGainScale);
    m_hiGain.store(float(kStartVolume) * kGainScale);
    m_building = false;
    buildClicks();
}

ZuMetronome::~ZuMetronome()
{
    lock();
    freeClicks();
    unlock();
}

double ZuMetronome::valueOf(ValueId id)
{
    // A missing value reads as 0, which the helpers raise to the shortest click and the lowest
    // frequency.
    QGuiValue* value = ZuValueContainer::valueById(id);
    return value ? value->value() : 0.0;
}

void ZuMetronome::freeClicks()
{
    delete[] m_loClick;
    delete[] m_hiClick;
    m_loClick = nullptr;
    m_hiClick = nullptr;
    m_loLength = 0;
    m_hiLength = 0;
}

void ZuMetronome::buildClicks()
{
    if (m_building)
        return;
    lock();
    freeClicks();
    // Without an audio system or a positive rate the tables stay null, and process gives no clicks
    // until a later rebuild.
    if (ZuAudioSys* system = audioSys()) {
        const double rate = system->sampleRate();
        if (rate > 0) {
            m_loLength = clickLength(valueOf(LengthLoId), rate);
            m_hiLength = clickLength(valueOf(LengthHiId), rate);
            m_loClick = new float[m_loLength];
            m_hiClick = new float[m_hiLength];
            fillClick(m_loClick, m_loLength, halfPeriod(valueOf(FreqLoId), rate));
            fillClick(m_hiClick, m_hiLength, halfPeriod(valueOf(FreqHiId), rate));
        }
    }
    unlock();
}

void ZuMetronome::sampleRateChanged()
{
    buildClicks();
}

void ZuMetronome::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    const double x = value->value();
    switch (value->id()) {
    case ActiveId:
        m_active.store(x > 0);
        break;
    case VolumeLoId:
        m_loGain.store(float(x) * kGainScale);
        break;
    case VolumeHiId:
        m_hiGain.store(float(x) * kGainScale);
        break;
    case FreqLoId:
    case FreqHiId:
    case LengthLoId:
    case LengthHiId:
        buildClicks();
        break;
    default:
        break;
    }
}

// Audio thread.
bool ZuMetronome::process()
{
    if (!needsProcessing())
        return false;
    ZuTransport* transport = m_transport ? m_transport : ZuTransport::instance();
    // The loop below writes only where a click sounds, so the gaps depend on this.
    clearOutput();
    ZuAudioBuffer* out = output();
    float* first = outputChannel(0);
    const int n = out ? std::min(blockSize(), out->frameCount()) : 0;
    if (!transport || !transport->isRunning() || transport->isOffline() || !audioSys() || !m_active.load()
        || !first || !m_loClick || !m_hiClick || n <= 0)
        return finishProcessing(false);

    const qint64 p = transport->samplePosition();
    int k = 0;
    // Before position 0 there are no clicks. With p = -100 and n = 256, writing starts at frame
    // 100, where the first Hi click begins.
    if (p < 0) {
        if (p + n < 0)
            return finishProcessing(false);
        k = int(-p);
    }
    const double rate = audioSys()->sampleRate();
    // beatSeconds counts beats of the denominator: 0.5 s with denominator 8 makes a quarter 1.0 s,
    // and three quarters per bar make a bar of 3 s, or six beats.
    const double quarter = transport->beatSeconds() * transport->denominator() / 4.0;
    const double beat = transport->beatSeconds() * rate;
    const double bar = transport->quarterNotesPerBar() * quarter * rate;
    // Written as a negation so that NaN is rejected along with zero and negative lengths.
    if (!(beat > 0) || !(bar > 0))
        return finishProcessing(false);

    const float loGain = m_loGain.load();
    const float hiGain = m_hiGain.load();
    for (; k < n; ++k) {
        const double x = double(p + k);
        const double inBeat = std::fmod(x, beat);
        const auto o = std::uint32_t(inBeat);
        // With a beat of 24000 and a bar of 96000 frames, position 96010 plays Hi sample 10, while
        // 120010 lies 24010 into its bar and plays Lo sample 10.
        if (std::fmod(x, bar) < beat && o < m_hiLength)
            first[k] = hiGain * m_hiClick[o];
        else if (o < m_loLength)
            first[k] = loGain * m_loClick[o];
    }
    // The click is mono, so the other channels get a copy of the first.
    for (int c = 1; c < out->channelCount(); ++c)
        std::copy(first, first + n, out->channel(c));
    return finishProcessing(true);
}
