/*
 * Runs the audio of one bus node in one of two ways, chosen by its direction. An output bus leaves
 * the work to the base process; any other pulls its audio device, copies each pin's samples to the
 * output channel of the pin's index and then runs the insert chain. The constructor takes over the
 * node's pins and the device's name and latency flags, and only then sizes the output, since
 * adaptBusType counts the pins.
 */
#include "audio/zuaudiobus.h"

#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiodevice.h"
#include "audio/zubusnode.h"
#include "audio/zupinnode.h"

#include <algorithm>
#include <cstring>

namespace {

const char kBusClassName[] = "ZuAudioBus";

// Bus type of a pin count, 0 for counts without a fixed layout.
int busTypeForPins(int pins)
{
    switch (pins) {
    case 1: return kBusTypeMono;
    case 2: return kBusTypeStereo;
    case 6: return kBusType51;
    case 8: return kBusType71;
    case 16: return kBusType16;
    default: return 0;
    }
}

} // namespace

// Both device and node may be null: without a node there are no pins, and without a device an
// input bus finishes with no output.
ZuAudioBus::ZuAudioBus(ZuMediaDevice* device, ZuAudioProcess* audioDevice, ZuBusNode* node, ZuObject* owner)
    : ZuAudioProcess(QLatin1String(kBusClassName), device, owner), m_audioDevice(audioDevice)
{
    ZuAudioProcess::setName(QLatin1String(kBusClassName));
    if (node)
        m_direction = node->direction();
    if (audioDevice) {
        ZuAudioProcess::setName(audioDevice->nodeName());
        setInputLatencyCompensated(audioDevice->inputLatencyCompensated());
        setOutputLatencyCompensated(audioDevice->outputLatencyCompensated());
    }
    if (node)
        m_pins = node->pins();
    adaptBusType();
}

// Audio thread.
bool ZuAudioBus::process()
{
    if (m_direction == kBusDirectionOutput)
        return ZuAudioProcess::process();
    if (!needsProcessing())
        return hasOutput();
    if (!m_audioDevice)
        return finishProcessing(false);
    bool has = m_audioDevice->process();
    ZuAudioBuffer* out = output();
    // Bounded by the output as well as the block size, so the copy stays inside the channel.
    const int frames = out ? std::min(blockSize(), out->frameCount()) : 0;
    // Const access only: the copied pin list is shared with the node's and
    // must not detach (allocate) here.
    for (ZuPinNode* pin : qAsConst(m_pins)) {
        const float* samples = m_audioDevice->channelForPin(pin);
        float* channel = outputChannel(pin->pinIndex());
        // A pin without samples, or with an index past the output, is skipped and its channel is
        // not written.
        if (samples && channel && frames > 0)
            std::memcpy(channel, samples, size_t(frames) * sizeof(float));
    }
    has = runInsertChain(has, false);
    return finishProcessing(has);
}

void ZuAudioBus::adaptBusType()
{
    const int pins = m_pins.size();
    // Only ever widens: an output with enough channels stays. Three pins have no layout in
    // busTypeForPins, so the type stays as well.
    if (outputChannelCount() >= pins)
        return;
    const int type = busTypeForPins(pins);
    if (type != 0)
        setBusType(type, 0);
}

const QList<ZuPinNode*>& ZuAudioBus::pins() const
{
    return m_pins;
}

int ZuAudioBus::direction() const
{
    return m_direction;
}

ZuAudioProcess* ZuAudioBus::audioDevice() const
{
    return m_audioDevice;
}
