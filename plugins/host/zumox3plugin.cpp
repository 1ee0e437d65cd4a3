/*
 * Wraps one hosted plug-in as a node of the audio graph. The provider supplies a controller, used
 * for the editor and MIDI mapping, and a component, used for bus queries and, through its
 * processor interface, for audio. The process object is made on first need and calls back into
 * process() for each block. Call createEditor before editorGeometry or createEditorView, since
 * both use the view it leaves. Without a provider the object still works, with no channels, no
 * editor and no sound.
 */
#include "plugins/host/zumox3plugin.h"

#include "audio/zuaudiobus.h"
#include "audio/zubusnode.h"
#include "framework/queryinterfacepointer.h"
#include "framework/sdkbase/iplugview.h"
#include "plugins/host/iplugcomponent.h"
#include "plugins/host/iplugeditcontroller.h"
#include "plugins/host/iplugmidimapping.h"
#include "plugins/host/iplugprocessor.h"
#include "plugins/host/plugbusinfo.h"
#include "plugins/host/zumox3pluginview.h"
#include "plugins/host/zumox3plugloader.h"
#include "plugins/host/zumox3plugprocess.h"
#include "plugins/host/zumox3plugprovider.h"

#include <QRect>

#include <algorithm>

namespace {

constexpr const char* kNodeClassName = "ZuMox3Plugin";
constexpr const char* kEditorViewName = "editor";
const QString kInstrumentCategory = QStringLiteral("Instrument");
constexpr int kStereoChannels = 2;

} // namespace

ZuMox3Plugin::ZuMox3Plugin(ZuObject* owner, ZuMox3PlugLoader* loader, ZuMox3PlugProvider* provider,
                           const QString& name)
    : ZuPlugin(owner, loader, QLatin1String(kNodeClassName), name),
      m_provider(provider)
{
    // The reference must last as long as this object: the controller and component fetched below
    // are kept as plain pointers and never released here, so the provider has to keep them alive.
    if (m_provider)
        m_provider->retain();
    ZuNodeBase::setName(ZuMediaDevice::name());
    m_controller = m_provider ? m_provider->controller() : nullptr;
    queryInterfacePointer(m_midiMapping, m_controller);
    m_component = m_provider ? m_provider->component() : nullptr;
    queryInterfacePointer(m_audioProcessor, m_component);
    if (m_provider) {
        const Tarvik::PlugFactoryInfo info = m_provider->factoryInfo();
        setVendor(ZuMox3PlugProvider::textOf(info.vendor, sizeof info.vendor));
        setPluginVersion(m_provider->classVersion());
    }
}

ZuMox3Plugin::~ZuMox3Plugin()
{
    // The audio thread may still be in the process: it is locked and the
    // plug-in switched off before anything below is released.
    if (m_process)
        m_process->detachNode();
    if (m_editorView)
        m_editorView->release();
    if (m_audioProcessor)
        m_audioProcessor->release();
    if (m_midiMapping)
        m_midiMapping->release();
    // Goes after the view, processor and MIDI mapping, which were all obtained through its
    // controller and component.
    if (m_provider)
        m_provider->release();
    if (m_process)
        m_process->release();
    for (ZuAudioBus* bus : qAsConst(m_audioBuses))
        bus->release();
}

bool ZuMox3Plugin::isInstrument()
{
    if (!m_provider)
        return false;
    const Tarvik::PlugClassInfo2 info = m_provider->classInfo2();
    // A case-sensitive search of the whole text: "Fx|Instrument|Synth" matches, "Fx|instrument"
    // does not. The array size is passed along because the text may lack a terminator.
    return ZuMox3PlugProvider::textOf(info.subCategories, sizeof info.subCategories)
        .contains(kInstrumentCategory, Qt::CaseSensitive);
}

bool ZuMox3Plugin::reservedQuery1()
{
    return false;
}

bool ZuMox3Plugin::reservedQuery2()
{
    return true;
}

bool ZuMox3Plugin::createEditor()
{
    // A repeated call drops the previous view first, or its reference would be lost.
    if (m_editorView) {
        m_editorView->release();
        m_editorView = nullptr;
    }
    if (m_controller)
        m_editorView = m_controller->createView(kEditorViewName);
    // True even when no view came about; editorGeometry then returns false, which is how a caller
    // can tell.
    return true;
}

ZuAudioPluginView* ZuMox3Plugin::createEditorView()
{
    return new ZuMox3PluginView(m_editorView);
}

bool ZuMox3Plugin::editorGeometry(QRect& rect)
{
    Tarvik::ViewRect size;
    if (!m_editorView || m_editorView->getRect(&size) != Tarvik::kResultOk)
        return false;
    // Only the size is taken, so rect keeps its top-left corner: left 10 and right 410 give width
    // 400.
    rect.setWidth(static_cast<int>(size.right - size.left));
    rect.setHeight(static_cast<int>(size.bottom - size.top));
    return true;
}

bool ZuMox3Plugin::busInfo(int direction, int index, Tarvik::Mox::PlugBusInfo& info) const
{
    return m_component
        && m_component->busInfo(Tarvik::Mox::kMediaTypeAudio, direction, index, &info) == Tarvik::kResultOk;
}

int ZuMox3Plugin::busCount(int direction) const
{
    if (!m_component)
        return 0;
    const std::int32_t count = m_component->busCount(Tarvik::Mox::kMediaTypeAudio, direction);
    // The plug-in's answer is limited here because it bounds the loop in channelCount: a negative
    // count becomes 0, a huge one kMaxChannels.
    return std::clamp<std::int32_t>(count, 0, kMaxChannels);
}

int ZuMox3Plugin::busChannelCount(int direction, int index) const
{
    Tarvik::Mox::PlugBusInfo info;
    if (!busInfo(direction, index, info))
        return 0;
    return std::clamp<std::int32_t>(info.channelCount, 0, kMaxChannels);
}

int ZuMox3Plugin::channelCount(int direction) const
{
    int channels = 0;
    const int buses = busCount(direction);
    // Capping the running sum at each step, with each addend capped too, keeps it from
    // overflowing. Buses of 2 and 6 channels give 8 if kMaxChannels allows it.
    for (int j = 0; j < buses; ++j)
        channels = std::min(channels + busChannelCount(direction, j), kMaxChannels);
    return channels;
}

bool ZuMox3Plugin::isStereo(int direction, int index) const
{
    Tarvik::Mox::PlugBusInfo info;
    // Compares the count as reported, so a mono bus, a surround bus and a failed query all answer
    // false.
    return busInfo(direction, index, info) && info.channelCount == kStereoChannels;
}

QString ZuMox3Plugin::busName(int direction, int index) const
{
    Tarvik::Mox::PlugBusInfo info;
    if (!busInfo(direction, index, info))
        return QString::number(index);
    return ZuMox3PlugProvider::textOf16(info.name, Tarvik::Mox::PlugBusInfo::kNameSize);
}

int ZuMox3Plugin::outputChannelCount()
{
    return channelCount(Tarvik::Mox::kBusDirectionOutput);
}

bool ZuMox3Plugin::isOutputStereo(int index)
{
    return isStereo(Tarvik::Mox::kBusDirectionOutput, index);
}

QString ZuMox3Plugin::outputName(int index)
{
    return busName(Tarvik::Mox::kBusDirectionOutput, index);
}

int ZuMox3Plugin::inputChannelCount()
{
    return channelCount(Tarvik::Mox::kBusDirectionInput);
}

bool ZuMox3Plugin::isInputStereo(int index)
{
    return isStereo(Tarvik::Mox::kBusDirectionInput, index);
}

QString ZuMox3Plugin::inputName(int index)
{
    return busName(Tarvik::Mox::kBusDirectionInput, index);
}

ZuAudioProcess* ZuMox3Plugin::audioProcess()
{
    // Made once and then reused; the reference kept here is dropped in the destructor. The latency
    // settings are copied only at this moment.
    if (!m_process) {
        m_process = new ZuMox3PlugProcess(this);
        m_process->setInputLatencyCompensated(m_inputLatencyCompensated);
        m_process->setOutputLatencyCompensated(m_outputLatencyCompensated);
    }
    return m_process;
}

void ZuMox3Plugin::sendMidiEvent(ZuMidiEvent* event)
{
    // Before the first audioProcess() call there is no queue, and the event is not passed on.
    if (m_process)
        m_process->queueMidiEvent(event);
}

void ZuMox3Plugin::setLatencyCompensated(bool input, bool output)
{
    // Only stored: audioProcess() hands the values over when it makes the process. Call this
    // before that, and before the first bus is created, since createBus makes the process too.
    m_inputLatencyCompensated = input;
    m_outputLatencyCompensated = output;
}

// Audio thread.
bool ZuMox3Plugin::process(Tarvik::Mox::PlugProcessData* data)
{
    // A suspended plug-in is not called and data stays untouched; the caller sees the same false
    // as for a failed block and has to deal with the output itself.
    if (!m_audioProcessor || suspended() != 0)
        return false;
    return m_audioProcessor->process(data) == Tarvik::kResultOk;
}

ZuBus* ZuMox3Plugin::createInputBus(const QString& name)
{
    return createBus(name, kBusDirectionInput);
}

ZuBus* ZuMox3Plugin::createOutputBus(const QString& name)
{
    return createBus(name, kBusDirectionOutput);
}

ZuBus* ZuMox3Plugin::createBus(const QString& name, int direction)
{
    ZuBusNode* node = findBusNode(name, direction, true);
    if (!node)
        return nullptr;
    // A node that already has a bus keeps it, so asking again for the same name and direction
    // returns the same bus.
    if (!node->bus()) {
        auto* bus = new ZuAudioBus(this, audioProcess(), node, this);
        // The list keeps the creator's reference of each bus made here, and the destructor
        // releases it; a bus left out of the list would never be released by this object.
        m_audioBuses.append(bus);
        node->setBus(bus);
    }
    return node->bus();
}
