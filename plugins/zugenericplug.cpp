#include "plugins/zugenericplug.h"

#include "audio/zuaudiobuffer.h"
#include "framework/zunodedocument.h"

#include <cstring>

namespace {

// Channels the product's node passes on; the rest is silenced.
constexpr int kPassedChannels = 2;

} // namespace

ZuGenericPlug::ZuGenericPlug(ZuObject* owner)
    : ZuGenericPlug(QStringLiteral("ZuGenericPlug"), owner)
{
}

ZuGenericPlug::ZuGenericPlug(const QString& className, ZuObject* owner)
    : ZuPluginInstance(className, owner)
{
    setNodeElementTag(QStringLiteral("ZuGenericPlug"));
    setName(QStringLiteral("ZuGenericPlug Instance"));
    setBusType(kBusTypeStereo, 0);
}

ZuGenericPlug::~ZuGenericPlug()
{
    removeAllSources(-1);
    setOwnerNode(nullptr);
}

// Audio thread.
bool ZuGenericPlug::process()
{
    if (!needsProcessing())
        return hasOutput();
    clearExtraChannels();
    return finishProcessing(true);
}

// Audio thread.
void ZuGenericPlug::clearExtraChannels()
{
    ZuAudioBuffer* buffer = output();
    if (!buffer)
        return;
    // Never past the buffer, whatever block size the process was told.
    const int frames = qMin(blockSize(), buffer->frameCount());
    if (frames <= 0)
        return;
    for (int i = kPassedChannels; i < buffer->channelCount(); ++i) {
        if (float* data = buffer->channel(i))
            std::memset(data, 0, sizeof(float) * size_t(frames));
    }
}
