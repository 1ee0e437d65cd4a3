#include "audio/zusamples.h"

#include <cstring>

namespace {

// Eight floats: one AVX register, or two SSE ones.
constexpr int kSampleLanes = 8;
typedef float SampleLanes __attribute__((vector_size(kSampleLanes * sizeof(float))));
typedef int MaskLanes __attribute__((vector_size(kSampleLanes * sizeof(int))));
constexpr int kSignBit = int(0x80000000u);

#define ZU_SAMPLES_INLINE inline __attribute__((always_inline))
#define ZU_SAMPLES_AVX2 __attribute__((target("avx2")))

// The bodies, built twice below: for AVX2 and for any x86-64. Loads and
// stores go through memcpy, so the buffers need not be aligned. Scale, add,
// fill and the peak loops take four vectors a turn: a loop of one vector
// ran up to 1.7 times slower or faster depending only on where the linker
// placed it, one of four does not; every sample gets the same operations.

constexpr int kTurn = 4 * kSampleLanes;

ZU_SAMPLES_INLINE void load(SampleLanes& lanes, const float* from)
{
    std::memcpy(&lanes, from, sizeof(lanes));
}

ZU_SAMPLES_INLINE void store(float* to, const SampleLanes& lanes)
{
    std::memcpy(to, &lanes, sizeof(lanes));
}

ZU_SAMPLES_INLINE void scaleBody(float* to, const float* from, int count, float gain)
{
    int i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        SampleLanes a, b, c, d;
        load(a, from + i);
        load(b, from + i + kSampleLanes);
        load(c, from + i + 2 * kSampleLanes);
        load(d, from + i + 3 * kSampleLanes);
        a *= gain;
        b *= gain;
        c *= gain;
        d *= gain;
        store(to + i, a);
        store(to + i + kSampleLanes, b);
        store(to + i + 2 * kSampleLanes, c);
        store(to + i + 3 * kSampleLanes, d);
    }
    for (; i + kSampleLanes <= count; i += kSampleLanes) {
        SampleLanes a;
        load(a, from + i);
        a *= gain;
        store(to + i, a);
    }
    for (; i < count; ++i)
        to[i] = from[i] * gain;
}

ZU_SAMPLES_INLINE void addBody(float* to, const float* from, int count)
{
    int i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        SampleLanes a, b, c, d, e, f, g, h;
        load(a, to + i);
        load(b, to + i + kSampleLanes);
        load(c, to + i + 2 * kSampleLanes);
        load(d, to + i + 3 * kSampleLanes);
        load(e, from + i);
        load(f, from + i + kSampleLanes);
        load(g, from + i + 2 * kSampleLanes);
        load(h, from + i + 3 * kSampleLanes);
        a += e;
        b += f;
        c += g;
        d += h;
        store(to + i, a);
        store(to + i + kSampleLanes, b);
        store(to + i + 2 * kSampleLanes, c);
        store(to + i + 3 * kSampleLanes, d);
    }
    for (; i + kSampleLanes <= count; i += kSampleLanes) {
        SampleLanes a, e;
        load(a, to + i);
        load(e, from + i);
        a += e;
        store(to + i, a);
    }
    for (; i < count; ++i)
        to[i] += from[i];
}

ZU_SAMPLES_INLINE void fillBody(float* to, int count, float value)
{
    SampleLanes lanes;
    for (int k = 0; k < kSampleLanes; ++k)
        lanes[k] = value;
    int i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        store(to + i, lanes);
        store(to + i + kSampleLanes, lanes);
        store(to + i + 2 * kSampleLanes, lanes);
        store(to + i + 3 * kSampleLanes, lanes);
    }
    for (; i + kSampleLanes <= count; i += kSampleLanes)
        store(to + i, lanes);
    for (; i < count; ++i)
        to[i] = value;
}

ZU_SAMPLES_INLINE void rampBody(float* to, const float* from, int count, float start, float step)
{
    // Each gain is start + step * (i + 1) in single precision, the same on
    // every path, so the result does not depend on the processor.
    SampleLanes index;
    for (int k = 0; k < kSampleLanes; ++k)
        index[k] = float(k + 1);
    int i = 0;
    for (; i + kSampleLanes <= count; i += kSampleLanes) {
        SampleLanes lanes;
        load(lanes, from + i);
        const SampleLanes gains = start + step * (index + float(i));
        lanes *= gains;
        store(to + i, lanes);
    }
    for (; i < count; ++i)
        to[i] = from[i] * (start + step * float(i + 1));
}

// Lane-wise maximum of the magnitudes of samples and highest. Casts between
// vector types of one size reinterpret the bits.
ZU_SAMPLES_INLINE void raisePeak(const SampleLanes& samples, SampleLanes& highest)
{
    const MaskLanes magnitude = ~(MaskLanes{} + kSignBit);
    const SampleLanes lanes = (SampleLanes)((MaskLanes)samples & magnitude);
    highest = lanes > highest ? lanes : highest;
}

ZU_SAMPLES_INLINE float foldPeak(const SampleLanes& highest, float peak)
{
    for (int k = 0; k < kSampleLanes; ++k)
        peak = highest[k] > peak ? highest[k] : peak;
    return peak;
}

// With Scale, to[i] = from[i] * gain first; the peak is of what was stored.
// The maximum of the magnitudes is exact, so the order it is taken in does
// not change it.
// Without Scale, to is null: it is offset only where it is written.
template <bool Scale>
ZU_SAMPLES_INLINE void measureLanes(float* to, const float* from, int at, float gain, SampleLanes& highest)
{
    SampleLanes lanes;
    load(lanes, from + at);
    if (Scale) {
        lanes *= gain;
        store(to + at, lanes);
    }
    raisePeak(lanes, highest);
}

// With Scale, to[i] = from[i] * gain first; the peak is of what was stored.
// The largest magnitude is exact, whatever order it is found in.
template <bool Scale>
ZU_SAMPLES_INLINE float measureBody(float* to, const float* from, int count, float gain, float peak)
{
    SampleLanes highest[4];
    for (SampleLanes& h : highest) {
        for (int k = 0; k < kSampleLanes; ++k)
            h[k] = 0.0f;
    }
    int i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        measureLanes<Scale>(to, from, i, gain, highest[0]);
        measureLanes<Scale>(to, from, i + kSampleLanes, gain, highest[1]);
        measureLanes<Scale>(to, from, i + 2 * kSampleLanes, gain, highest[2]);
        measureLanes<Scale>(to, from, i + 3 * kSampleLanes, gain, highest[3]);
    }
    for (; i + kSampleLanes <= count; i += kSampleLanes)
        measureLanes<Scale>(to, from, i, gain, highest[0]);
    for (const SampleLanes& h : highest)
        peak = foldPeak(h, peak);
    for (; i < count; ++i) {
        float value = from[i];
        if (Scale) {
            value *= gain;
            to[i] = value;
        }
        value = value < 0.0f ? -value : value;
        peak = value > peak ? value : peak;
    }
    return peak;
}

ZU_SAMPLES_INLINE float scalePeakBody(float* to, const float* from, int count, float gain, float peak)
{
    return measureBody<true>(to, from, count, gain, peak);
}

ZU_SAMPLES_INLINE float peakBody(const float* from, int count, float peak)
{
    return measureBody<false>(nullptr, from, count, 1.0f, peak);
}

ZU_SAMPLES_AVX2 void scaleAvx2(float* to, const float* from, int count, float gain) { scaleBody(to, from, count, gain); }
ZU_SAMPLES_AVX2 void addAvx2(float* to, const float* from, int count) { addBody(to, from, count); }
ZU_SAMPLES_AVX2 void fillAvx2(float* to, int count, float value) { fillBody(to, count, value); }
ZU_SAMPLES_AVX2 void rampAvx2(float* to, const float* from, int count, float start, float step) { rampBody(to, from, count, start, step); }
ZU_SAMPLES_AVX2 float peakAvx2(const float* from, int count, float peak) { return peakBody(from, count, peak); }
ZU_SAMPLES_AVX2 float scalePeakAvx2(float* to, const float* from, int count, float gain, float peak) { return scalePeakBody(to, from, count, gain, peak); }
void scalePlain(float* to, const float* from, int count, float gain) { scaleBody(to, from, count, gain); }
void addPlain(float* to, const float* from, int count) { addBody(to, from, count); }
void fillPlain(float* to, int count, float value) { fillBody(to, count, value); }
void rampPlain(float* to, const float* from, int count, float start, float step) { rampBody(to, from, count, start, step); }
float peakPlain(const float* from, int count, float peak) { return peakBody(from, count, peak); }
float scalePeakPlain(float* to, const float* from, int count, float gain, float peak) { return scalePeakBody(to, from, count, gain, peak); }

#undef ZU_SAMPLES_INLINE
#undef ZU_SAMPLES_AVX2

const bool s_haveAvx2 = __builtin_cpu_supports("avx2");

} // namespace

// Audio thread.
void ZuSamples::scale(float* to, const float* from, int count, float gain)
{
    s_haveAvx2 ? scaleAvx2(to, from, count, gain) : scalePlain(to, from, count, gain);
}

// Audio thread.
void ZuSamples::add(float* to, const float* from, int count)
{
    s_haveAvx2 ? addAvx2(to, from, count) : addPlain(to, from, count);
}

// Audio thread.
void ZuSamples::fill(float* to, int count, float value)
{
    s_haveAvx2 ? fillAvx2(to, count, value) : fillPlain(to, count, value);
}

// Audio thread.
void ZuSamples::ramp(float* to, const float* from, int count, float start, float step)
{
    s_haveAvx2 ? rampAvx2(to, from, count, start, step) : rampPlain(to, from, count, start, step);
}

// Audio thread.
float ZuSamples::peak(const float* from, int count, float peak)
{
    return s_haveAvx2 ? peakAvx2(from, count, peak) : peakPlain(from, count, peak);
}

// Audio thread.
float ZuSamples::scalePeak(float* to, const float* from, int count, float gain, float peak)
{
    return s_haveAvx2 ? scalePeakAvx2(to, from, count, gain, peak) : scalePeakPlain(to, from, count, gain, peak);
}
