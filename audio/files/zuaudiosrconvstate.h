#pragma once

// A sample-rate converter of one channel that keeps its state from one
// block to the next.
class ZuAudioSRConvState
{
public:
    virtual ~ZuAudioSRConvState() = default;

    // Converts the input into the output, at most outputCapacity samples;
    // produced receives the samples written. Returns 1 when the output was
    // full before the input was used up: the caller calls again with the same
    // input, and the conversion continues where it stopped. An empty input
    // (outside such a continuation) drains the last samples held.
    virtual int process(const float* input, float* output, int inputFrames, int outputCapacity, int* produced) = 0;
};
