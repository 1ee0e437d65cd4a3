#include "audio/zusamples.h"

#include <cstring>

namespace {

// Eight floats: one AVX register, or two SSE ones on processors without it.
constexpr int kLanes = 8;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

} // namespace

// Loads and stores go through memcpy: the buffers need not be aligned.
#define ZU_SAMPLES_CLONES __attribute__((target_clones("avx2", "default")))

// Audio thread.
ZU_SAMPLES_CLONES void ZuSamples::scale(float* to, const float* from, int count, float gain)
{
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Lanes lanes;
        std::memcpy(&lanes, from + i, sizeof(lanes));
        lanes *= gain;
        std::memcpy(to + i, &lanes, sizeof(lanes));
    }
    for (; i < count; ++i)
        to[i] = from[i] * gain;
}

// Audio thread.
ZU_SAMPLES_CLONES void ZuSamples::add(float* to, const float* from, int count)
{
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Lanes sum;
        Lanes lanes;
        std::memcpy(&sum, to + i, sizeof(sum));
        std::memcpy(&lanes, from + i, sizeof(lanes));
        sum += lanes;
        std::memcpy(to + i, &sum, sizeof(sum));
    }
    for (; i < count; ++i)
        to[i] += from[i];
}

// Audio thread.
ZU_SAMPLES_CLONES void ZuSamples::fill(float* to, int count, float value)
{
    Lanes lanes;
    for (int k = 0; k < kLanes; ++k)
        lanes[k] = value;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        std::memcpy(to + i, &lanes, sizeof(lanes));
    for (; i < count; ++i)
        to[i] = value;
}
