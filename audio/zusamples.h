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
};
