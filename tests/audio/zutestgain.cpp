#include "zutestgain.h"

#include "audio/zuaudiobuffer.h"

ZuTestGain::ZuTestGain(float gain, QStringList* log)
    : m_gain(gain), m_log(log)
{
}

// Audio thread.
bool ZuTestGain::process()
{
    if (!needsProcessing())
        return hasOutput();
    const bool has = mixSources();
    ZuAudioBuffer* out = output();
    for (int c = 0; c < out->channelCount(); ++c) {
        float* samples = out->channel(c);
        for (int f = 0; f < out->frameCount(); ++f)
            samples[f] *= m_gain;
    }
    if (m_log)
        m_log->append(nodeName());
    return finishProcessing(has);
}
