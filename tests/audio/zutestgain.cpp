/*
 * Multiplies the input block by a fixed gain into the process's own output, then lets the insert
 * chain work on the result.
 */
#include "zutestgain.h"

#include "audio/zuaudiobuffer.h"
#include "audio/zusamples.h"

ZuTestGain::ZuTestGain(float gain, QStringList* log)
    : m_gain(gain), m_log(log)
{
}

// Audio thread.
bool ZuTestGain::process()
{
    if (!needsProcessing())
        return hasOutput();
    // One pass per channel: the input is read where it lies.
    const ZuAudioBuffer* input = renderInput();
    // Without input the output is left unwritten, and the chain is told so by false.
    if (input) {
        ZuAudioBuffer* out = output();
        const int frames = out->frameCount();
        const int channels = out->channelCount();
        float* const* to = out->channels();
        float* const* from = input->channels();
        for (int c = 0; c < channels; ++c)
            ZuSamples::scale(to[c], from[c], frames, m_gain);
    }
    // Noted even without input, but not on a call that returned early.
    if (m_log)
        m_log->append(nodeName());
    return finishProcessing(runInsertChain(input != nullptr));
}
