#include "audio/zusamples.h"

#include <cstring>

namespace {

// Eight floats: one AVX register, or two SSE ones.
constexpr int kSampleLanes = 8;
typedef float SampleLanes __attribute__((vector_size(kSampleLanes * sizeof(float))));

#define ZU_SAMPLES_INLINE inline __attribute__((always_inline))
#define ZU_SAMPLES_AVX2 __attribute__((target("avx2")))

// The bodies, built twice below: for AVX2 and for any x86-64. Loads and
// stores go through memcpy, so the buffers need not be aligned.

ZU_SAMPLES_INLINE void scaleBody(float* to, const float* from, int count, float gain)
{
    int i = 0;
    for (; i + kSampleLanes <= count; i += kSampleLanes) {
        SampleLanes lanes;
        std::memcpy(&lanes, from + i, sizeof(lanes));
        lanes *= gain;
        std::memcpy(to + i, &lanes, sizeof(lanes));
    }
    for (; i < count; ++i)
        to[i] = from[i] * gain;
}

ZU_SAMPLES_INLINE void addBody(float* to, const float* from, int count)
{
    int i = 0;
    for (; i + kSampleLanes <= count; i += kSampleLanes) {
        SampleLanes sum;
        SampleLanes lanes;
        std::memcpy(&sum, to + i, sizeof(sum));
        std::memcpy(&lanes, from + i, sizeof(lanes));
        sum += lanes;
        std::memcpy(to + i, &sum, sizeof(sum));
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
    for (; i + kSampleLanes <= count; i += kSampleLanes)
        std::memcpy(to + i, &lanes, sizeof(lanes));
    for (; i < count; ++i)
        to[i] = value;
}

ZU_SAMPLES_AVX2 void scaleAvx2(float* to, const float* from, int count, float gain) { scaleBody(to, from, count, gain); }
ZU_SAMPLES_AVX2 void addAvx2(float* to, const float* from, int count) { addBody(to, from, count); }
ZU_SAMPLES_AVX2 void fillAvx2(float* to, int count, float value) { fillBody(to, count, value); }
void scalePlain(float* to, const float* from, int count, float gain) { scaleBody(to, from, count, gain); }
void addPlain(float* to, const float* from, int count) { addBody(to, from, count); }
void fillPlain(float* to, int count, float value) { fillBody(to, count, value); }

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
