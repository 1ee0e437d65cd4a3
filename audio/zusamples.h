#pragma once

// Block operations on float samples. Written with explicit vectors: the
// compiler's own vectoriser leaves such loops scalar at the default
// optimisation level (their buffers may overlap); each is also built for
// AVX2, used where the processor has it. Every operation reads a chunk
// before it writes it, so the destination may be the source itself.
struct ZuSamples
{
    // Audio thread: to[i] = from[i] * gain.
    static void scale(float* to, const float* from, int count, float gain);
    // Audio thread: to[i] += from[i].
    static void add(float* to, const float* from, int count);
    // Audio thread: to[i] = value.
    static void fill(float* to, int count, float value);
    // Audio thread: to[i] = from[i] * (start + step * (i + 1)), a gain that
    // moves in equal steps and reaches start + step * count on the last sample.
    static void ramp(float* to, const float* from, int count, float start, float step);
    // Audio thread: the larger of peak and the highest absolute sample.
    static float peak(const float* from, int count, float peak);
    // Audio thread: scale, then peak of the result, in one pass.
    static float scalePeak(float* to, const float* from, int count, float gain, float peak);
};
