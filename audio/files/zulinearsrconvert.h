#pragma once

#include "audio/files/zuaudiosrconvstate.h"

// Linear sample-rate converter of one channel: interpolation between
// neighbouring samples when it makes more samples than it takes, the
// average over each output sample's span of input when it makes fewer.
class ZuLinearSRConvert : public ZuAudioSRConvState
{
public:
    // ratio: input frames per output frame, above 0.
    explicit ZuLinearSRConvert(float ratio);

    int process(const float* input, float* output, int inputFrames, int outputCapacity, int* produced) override;

    float ratio() const { return m_ratio; }

private:
    enum AveragingPhase { kStartSpan, kTakeSample, kAbsorb, kEmit };

    // Runs the conversion until the input is used up or the output is full;
    // true when full.
    bool run(const float*& in, const float* end, float* output, int capacity, int& made);
    bool runInterpolating(const float*& in, const float* end, float* output, int capacity, int& made);
    bool runAveraging(const float*& in, const float* end, float* output, int capacity, int& made);
    // The next input sample into next, or silence while draining; false
    // when the input is used up.
    bool takeSample(const float*& in, const float* end);
    // Whether the drain has shifted the last input sample out.
    bool drainDone() const;
    void shiftIn(float sample);

    float m_ratio;
    // Input samples of the current call consumed when the output was full.
    int m_consumed = 0;
    bool m_pending = false;
    // The first samples fill previous and next before anything is made.
    int m_primeLeft;
    float m_previous = 0.0f;
    float m_next = 0.0f;
    double m_fraction = 0.0;
    double m_accumulator = 0.0;
    AveragingPhase m_phase = kStartSpan;
    // The drain runs silence through the converter once, after the input.
    bool m_draining = false;
    int m_drainShifts = 0;
    bool m_drained = false;
};
