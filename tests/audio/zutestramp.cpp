/*
 * Writes a rising count into each channel, so that a sample's value tells its frame and channel.
 * m_next carries the position from one render to the next, while m_renders also picks the slot for
 * the block's length.
 */
#include "zutestramp.h"

#include "audio/zuaudiobuffer.h"

#include <algorithm>

namespace {

// Channel 2 at frame 5 reads 2005.
constexpr float kChannelStep = 1000.0f;

} // namespace

ZuTestRamp::ZuTestRamp(int channels)
{
    setBusType(busTypeForChannelCount(channels), channels);
}

// Audio thread.
bool ZuTestRamp::process()
{
    if (!needsProcessing())
        return hasOutput();
    ZuAudioBuffer* out = output();
    const int frames = std::min(blockSize(), out->frameCount());
    const int render = m_renders.fetch_add(1);
    if (render < kRecorded)
        m_frames[size_t(render)].store(frames);
    const int next = m_next.load();
    for (int c = 0; c < out->channelCount(); ++c) {
        float* samples = out->channel(c);
        for (int i = 0; i < frames; ++i)
            samples[i] = float(c) * kChannelStep + float(next + i);
    }
    m_next.store(next + frames);
    return finishProcessing(true);
}

std::vector<int> ZuTestRamp::renderedFrames() const
{
    std::vector<int> frames;
    // The count goes on past kRecorded, so the list ends at 64 entries.
    for (int i = 0; i < std::min(m_renders.load(), kRecorded); ++i)
        frames.push_back(m_frames[size_t(i)].load());
    return frames;
}

int ZuTestRamp::renders() const { return m_renders.load(); }
void ZuTestRamp::restart() { m_next.store(0); }
