/*
 * Converts the sample rate of one channel in calls that can stop midway and resume. process first
 * primes m_previous and m_next, then lets run produce output until the input or the room for
 * output runs out. A return of 1 means the output is full: the caller passes the same input again,
 * and m_consumed skips what was already taken. After the last input, a call without any drains the
 * tail.
 */
#include "audio/files/zulinearsrconvert.h"

namespace {

// While draining, silence follows the input; the tail ends once the last
// input sample has been shifted out behind the first sample of silence.
constexpr int kLinearSRDrainShifts = 2;

} // namespace

ZuLinearSRConvert::ZuLinearSRConvert(float ratio)
    : m_ratio(ratio)
    // Above 1 the first two samples are the first span's start; otherwise
    // interpolation begins from silence towards the first sample.
    , m_primeLeft(ratio > 1.0f ? 2 : 1)
{
}

int ZuLinearSRConvert::process(const float* input, float* output, int inputFrames, int outputCapacity, int* produced)
{
    if (produced)
        *produced = 0;
    // The negated comparison also rejects a NaN ratio.
    if (!output || outputCapacity <= 0 || !(m_ratio > 0.0f)) {
        m_pending = false;
        return 0;
    }
    if (!input || inputFrames < 0)
        inputFrames = 0;

    const float* begin = input;
    int count = inputFrames;
    int skip = 0;
    if (m_pending) {
        // The same input again: continue after what the last call took.
        if (m_draining)
            count = 0;
        skip = m_consumed < count ? m_consumed : count;
    } else if (count == 0) {
        // There is no tail when it was already drained, or when too few samples came to prime the
        // pair.
        if (m_drained || m_primeLeft > 0)
            return 0;
        m_draining = true;
        m_drainShifts = 0;
    } else {
        m_drained = false;
    }
    const float* in = count > 0 ? begin + skip : nullptr;
    const float* end = count > 0 ? begin + count : nullptr;
    while (m_primeLeft > 0 && in < end) {
        shiftIn(*in++);
        --m_primeLeft;
    }

    int made = 0;
    const bool full = m_primeLeft == 0 && run(in, end, output, outputCapacity, made);
    if (produced)
        *produced = made;
    if (full) {
        m_pending = true;
        m_consumed = int(in - begin);
        return 1;
    }
    m_pending = false;
    m_consumed = 0;
    if (m_draining) {
        m_draining = false;
        m_drained = true;
    }
    return 0;
}

bool ZuLinearSRConvert::run(const float*& in, const float* end, float* output, int capacity, int& made)
{
    return m_ratio < 1.0f ? runInterpolating(in, end, output, capacity, made)
                          : runAveraging(in, end, output, capacity, made);
}

// With a ratio of 0.5, the inputs 2 and 4 give 0, 1, 2, 3, since output starts from silence;
// draining adds 4 and 2. m_fraction is stored on every exit, so the next call goes on at the same
// place between two samples.
bool ZuLinearSRConvert::runInterpolating(const float*& in, const float* end, float* output, int capacity, int& made)
{
    double fraction = m_fraction;
    for (;;) {
        while (fraction >= 1.0) {
            if (!takeSample(in, end)) {
                m_fraction = fraction;
                return false;
            }
            fraction -= 1.0;
            if (drainDone()) {
                m_fraction = fraction;
                return false;
            }
        }
        if (made == capacity) {
            m_fraction = fraction;
            return true;
        }
        output[made++] = float((1.0 - fraction) * m_previous + fraction * m_next);
        fraction += m_ratio;
    }
}

// m_phase, m_fraction and m_accumulator hold the unfinished span, so a return for lack of input or
// room resumes at the same step. With a ratio of 1.5, the inputs 1, 2, 3 first give (1 + 0.5 * 2)
// / 1.5 = 1.33; the other half of the 2 opens the next span.
bool ZuLinearSRConvert::runAveraging(const float*& in, const float* end, float* output, int capacity, int& made)
{
    for (;;) {
        switch (m_phase) {
        case kStartSpan:
            if (drainDone())
                return false;
            // The rest of the sample the last span ended in.
            m_accumulator = (1.0 - m_fraction) * m_previous;
            // What the span still needs after the share 1 - m_fraction just taken from the current
            // sample.
            m_fraction += double(m_ratio) - 1.0;
            m_phase = kTakeSample;
            break;
        case kTakeSample:
            if (!takeSample(in, end))
                return false;
            m_phase = kAbsorb;
            break;
        case kAbsorb:
            if (m_fraction >= 1.0) {
                m_accumulator += m_previous;
                m_fraction -= 1.0;
                m_phase = kTakeSample;
            } else {
                m_phase = kEmit;
            }
            break;
        case kEmit:
            // Tested before the accumulator changes, since this step runs again on the call after
            // a full output.
            if (made == capacity)
                return true;
            m_accumulator += m_fraction * m_previous;
            output[made++] = float(m_accumulator / double(m_ratio));
            m_phase = kStartSpan;
            break;
        }
    }
}

bool ZuLinearSRConvert::takeSample(const float*& in, const float* end)
{
    if (in != end) {
        shiftIn(*in++);
        return true;
    }
    if (!m_draining)
        return false;
    shiftIn(0.0f);
    ++m_drainShifts;
    return true;
}

bool ZuLinearSRConvert::drainDone() const
{
    return m_draining && m_drainShifts >= kLinearSRDrainShifts;
}

void ZuLinearSRConvert::shiftIn(float sample)
{
    m_previous = m_next;
    m_next = sample;
}
