/*
 * Runs one linear converter per channel into buffers the bank owns, using three parallel vectors
 * that share the channel index.
 */
#include "audio/files/zusrconvertbank.h"

#include "audio/files/zulinearsrconvert.h"

#include <cmath>

ZuSRConvertBank::ZuSRConvertBank(int channels, float ratio)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (channels < 1 || channels > kMaxChannels || !(ratio > 0.0f) || !std::isfinite(ratio))
        return;
    m_buffers.reserve(size_t(channels));
    for (int c = 0; c < channels; ++c) {
        m_converters.push_back(std::make_unique<ZuLinearSRConvert>(ratio));
        m_buffers.emplace_back(size_t(kBufferFrames), 0.0f);
        m_pointers.push_back(m_buffers.back().data());
    }
}

ZuSRConvertBank::~ZuSRConvertBank() = default;

int ZuSRConvertBank::process(const float* const* inputs, int inputFrames, int* produced)
{
    int made = 0;
    int full = isValid() ? 1 : 0;
    for (size_t c = 0; c < m_converters.size(); ++c) {
        const float* input = inputs ? inputs[c] : nullptr;
        // The loop goes on after a converter returns 0, so every channel consumes its input and
        // the channels stay in step.
        if (m_converters[c]->process(input, m_pointers[c], inputFrames, kBufferFrames, &made) == 0)
            full = 0;
    }
    if (produced)
        *produced = made;
    return full;
}
