#pragma once

#include <memory>
#include <vector>

class ZuLinearSRConvert;

// One linear converter and one output buffer per channel; all channels
// convert at the same ratio, so they produce the same counts.
class ZuSRConvertBank
{
public:
    static constexpr int kBufferFrames = 32768;
    static constexpr int kMaxChannels = 64;

    // A bank for 0 channels, more than kMaxChannels or a ratio that is not
    // above 0 is refused: it has no converters and never reports output.
    ZuSRConvertBank(int channels, float ratio);
    ~ZuSRConvertBank();

    ZuSRConvertBank(const ZuSRConvertBank&) = delete;
    ZuSRConvertBank& operator=(const ZuSRConvertBank&) = delete;

    bool isValid() const { return !m_converters.empty(); }
    int channels() const { return int(m_converters.size()); }

    // Converts each channel's input into the bank's buffers (one per channel,
    // kBufferFrames each); produced receives the frames made. 1 when the
    // buffers were full: call again with the same input after using them.
    int process(const float* const* inputs, int inputFrames, int* produced);
    // The output buffers, one per channel.
    float* const* buffers() const { return m_pointers.data(); }

private:
    std::vector<std::unique_ptr<ZuLinearSRConvert>> m_converters;
    std::vector<std::vector<float>> m_buffers;
    std::vector<float*> m_pointers;
};
