#pragma once

#include "audio/zuaudioprocess.h"

#include <array>
#include <atomic>
#include <vector>

// Source whose channel c at frame n, counted over all its renders, is
// c x 1000 + n: a read shows which frames of which channel landed where.
// Each render writes the frames the process is asked for (blockSize) and
// records that count.
class ZuTestRamp : public ZuAudioProcess
{
    Q_OBJECT

public:
    explicit ZuTestRamp(int channels = 2);

    // Audio thread.
    bool process() override;

    // The frames of the first renders, in order.
    std::vector<int> renderedFrames() const;
    int renders() const;
    // The next render starts at frame 0 again.
    void restart();

private:
    static constexpr int kRecorded = 64;

    std::atomic<int> m_next{0};
    std::atomic<int> m_renders{0};
    std::array<std::atomic<int>, kRecorded> m_frames{};
};
