#pragma once

#include <cstddef>

// Storage for the samples of audio buffers. Blocks of one size are cut one
// after another from shared slabs, so the buffers of processes made in
// sequence (a track, its source, its inserts) lie side by side, close to
// the order a render visits them, instead of scattered between the
// processes' other allocations; a render then streams through them as a
// copy streams through one array. Every block starts on a cache line.
// Never on the audio thread.
class ZuSampleBlocks
{
public:
    // A block of count floats, not cleared.
    static float* take(size_t count);
    // Returns a block that take(count) gave, with the same count.
    static void give(float* block, size_t count);
    // Slabs held now, for tests.
    static int slabCount();
};
