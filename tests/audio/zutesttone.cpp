/*
 * Fills the output with one constant and finishes with the answer the test chose. Value, answer
 * and count are atomic, so the test may use them while another thread renders.
 */
#include "zutesttone.h"

#include "audio/zuaudiobuffer.h"
#include "audio/zusamples.h"

ZuTestTone::ZuTestTone(int channels, float value)
    : m_value(value)
{
    setBusType(busTypeForChannelCount(channels), channels);
}

// Audio thread.
bool ZuTestTone::process()
{
    if (!needsProcessing())
        return hasOutput();
    m_renders.fetch_add(1);
    ZuAudioBuffer* out = output();
    // Read once, so a setValue during the block cannot give the channels different values.
    const float value = m_value.load();
    const int frames = out->frameCount();
    for (int c = 0; c < out->channelCount(); ++c)
        ZuSamples::fill(out->channel(c), frames, value);
    return finishProcessing(m_answer.load());
}

void ZuTestTone::setValue(float value) { m_value.store(value); }
void ZuTestTone::setAnswer(bool answer) { m_answer.store(answer); }
int ZuTestTone::renders() const { return m_renders.load(); }
