/*
 * Lets the first two channels of the graph's signal through, silences the others, and creates the
 * main view through a replaceable function. That function is one pointer shared by all nodes, so
 * setMainViewFactory has to run before createView can return a view.
 */
#include "plugins/zugenericplug.h"

#include "audio/zuaudiobuffer.h"
#include "framework/zunodedocument.h"
#include "framework/zuresourcebundle.h"
#include "plugins/zugenericplugview.h"

#include <cstring>

namespace {

// Channels the product's node passes on; the rest is silenced.
constexpr int kPassedChannels = 2;

// GUI thread only.
ZuGenericPlug::MainViewFactory s_mainViewFactory = nullptr;

} // namespace

ZuGenericPlug::ZuGenericPlug(ZuObject* owner)
    : ZuGenericPlug(QStringLiteral("ZuGenericPlug"), owner)
{
}

ZuGenericPlug::ZuGenericPlug(const QString& className, ZuObject* owner)
    : ZuPluginInstance(className, owner)
{
    registerResourceBundle();
    setNodeElementTag(QStringLiteral("ZuGenericPlug"));
    setName(QStringLiteral("ZuGenericPlug Instance"));
    setBusType(kBusTypeStereo, 0);
}

ZuGenericPlug::~ZuGenericPlug()
{
    // Done here, while the object is still a complete ZuGenericPlug and the base destructors have
    // not run.
    removeAllSources(-1);
    setOwnerNode(nullptr);
}

// Audio thread.
bool ZuGenericPlug::process()
{
    // With nothing to process, the existing output state is reported and the buffer is left alone.
    if (!needsProcessing())
        return hasOutput();
    clearExtraChannels();
    return finishProcessing(true);
}

ZuPluginUserInterface* ZuGenericPlug::createView()
{
    if (!s_mainViewFactory)
        return nullptr;
    ZuGenericPlugView* view = s_mainViewFactory(static_cast<ZuObject*>(this));
    if (!view)
        return nullptr;
    // Runs only after the factory has returned a fully constructed view.
    view->initialiseView();
    return view;
}

void ZuGenericPlug::setMainViewFactory(MainViewFactory factory)
{
    s_mainViewFactory = factory;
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
    // Four channels of 512 frames with a block size of 256 get 256 frames zeroed in channels 2 and
    // 3; a stereo buffer is not touched.
    for (int i = kPassedChannels; i < buffer->channelCount(); ++i) {
        if (float* data = buffer->channel(i))
            std::memset(data, 0, sizeof(float) * size_t(frames));
    }
}
