/*
 * Acts as the component of a test plug-in, either a gain or an instrument, whose answers change
 * with the chosen variant so that a host can be tried against odd modules. answer() maps an
 * interface id to one of the part objects inside the component, and the calls on the parts write
 * to a log the tests can compare. In process() the host's input first updates the gain or the note
 * count, then both are logged, and the outputs are written last, so a new gain already applies to
 * the block that brings it. The gain, the note count and the count of bus queries persist between
 * calls.
 */
#include "moxcomponent.h"

#include "framework/sdkbase/ieventlist.h"
#include "moxclasses.h"
#include "moxhostname.h"
#include "moxlog.h"
#include "moxtexts.h"
#include "plugins/host/iparameterchanges.h"
#include "plugins/host/plugevent.h"

#include <algorithm>

namespace {

struct BusSpec
{
    const char* name;
    std::int32_t channels;
};

// The gain: a stereo input, a mono side input and a stereo output; the
// instrument: the output only.
constexpr BusSpec kGainInputs[] = {{"Input", 2}, {"Side", 1}};
constexpr BusSpec kMainOutput[] = {{"Main", 2}};
// Only bus 0 of a direction is told as main; those after it are auxiliary.
constexpr std::int32_t kMainBusType = 0;
constexpr std::int32_t kAuxBusType = 1;
constexpr std::uint32_t kDefaultActiveFlag = 1;

// The buses of a direction as this module tells them.
const BusSpec* busesOf(std::int32_t direction, std::int32_t& count)
{
    // A direction other than output counts as input. The counts are written by hand and must match
    // the lengths of the two tables.
    if (direction == Tarvik::Mox::kBusDirectionOutput) {
        count = 1;
        return kMainOutput;
    }
    // For the instrument the returned table is still the gain's, so callers must look at the count
    // before they read an entry.
    count = moxIsInstrument() ? 0 : 2;
    return kGainInputs;
}

} // namespace

MoxComponent::MoxComponent()
{
    moxLog("component.created");
}

MoxComponent::~MoxComponent()
{
    moxLog("component.deleted");
}

void* MoxComponent::answer(const Tarvik::TUID& iid)
{
    // The base interfaces are answered with the component part, so asking for them gives the same
    // pointer each time. The cast to the interface comes before the conversion to void*, as the
    // caller turns the pointer back into that interface and nothing can adjust it afterwards. No
    // reference is added here.
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IPluginBase::iid
        || iid == Tarvik::Mox::IPlugComponent::iid)
        return static_cast<Tarvik::Mox::IPlugComponent*>(&m_component);
    if (iid == Tarvik::Mox::IPlugProcessor::iid)
        return static_cast<Tarvik::Mox::IPlugProcessor*>(&m_processor);
    if (iid == Tarvik::Mox::IConnectionPoint::iid)
        return static_cast<Tarvik::Mox::IConnectionPoint*>(&m_port);
    // Offered in this variant only, the same one in which controllerClassId() refuses to name a
    // separate controller class.
    if (iid == Tarvik::Mox::IPlugEditController::iid && moxVariant() == MoxVariant::OwnController)
        return static_cast<Tarvik::Mox::IPlugEditController*>(&m_ownController);
    return nullptr;
}

Tarvik::tresult MoxComponent::ComponentPart::initialize(Tarvik::FUnknown* context)
{
    moxLog("component.initialize %s", moxHostName(context).c_str());
    // Paired with releaseHost() in terminate().
    m_component->takeHost(context);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ComponentPart::terminate()
{
    moxLog("component.terminate");
    m_component->releaseHost();
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ComponentPart::controllerClassId(Tarvik::TUID& classId)
{
    moxLog("component.controllerClassId");
    // There are three outcomes: a refusal that leaves classId untouched, a success with an empty
    // id, and a success with the id of the controller that belongs to this module.
    switch (moxVariant()) {
    case MoxVariant::OwnController:
        return Tarvik::kResultFalse;
    case MoxVariant::NoController:
        classId = Tarvik::TUID{};
        return Tarvik::kResultOk;
    default:
        classId = moxIsInstrument() ? MoxClasses::kInstrumentController : MoxClasses::kGainController;
        return Tarvik::kResultOk;
    }
}

Tarvik::tresult MoxComponent::ComponentPart::reserved1()
{
    moxLog("component.reserved1");
    return Tarvik::kNotImplemented;
}

std::int32_t MoxComponent::ComponentPart::busCount(std::int32_t mediaType, std::int32_t direction)
{
    moxLog("component.busCount %d %d", mediaType, direction);
    // Comes before the variants, so even the negative and huge counts are told for audio only.
    if (mediaType != Tarvik::Mox::kMediaTypeAudio)
        return 0;
    if (moxVariant() == MoxVariant::NegativeBuses)
        return MoxClasses::kNegativeCount;
    if (moxVariant() == MoxVariant::HugeBuses)
        return MoxClasses::kHugeCount;
    std::int32_t count = 0;
    busesOf(direction, count);
    return count;
}

Tarvik::tresult MoxComponent::ComponentPart::busInfo(std::int32_t mediaType, std::int32_t direction,
                                                     std::int32_t index, Tarvik::Mox::PlugBusInfo* info)
{
    moxLog("component.busInfo %d %d %d", mediaType, direction, index);
    if (!info)
        return Tarvik::kInvalidArgument;
    if (mediaType != Tarvik::Mox::kMediaTypeAudio)
        return Tarvik::kResultFalse;
    std::int32_t count = 0;
    const BusSpec* buses = busesOf(direction, count);
    const bool huge = moxVariant() == MoxVariant::HugeBuses;
    // count < 1 covers the instrument's inputs and keeps count - 1 from becoming negative below.
    // The huge variant lets an index past the table through, as it has promised that many buses.
    if (index < 0 || count < 1 || (index >= count && !huge))
        return Tarvik::kInvalidArgument;
    // Bus 5000 of the huge gain's inputs gives min(5000, 1) = 1, so it is described by the last
    // entry, "Side".
    const BusSpec& bus = buses[std::min(index, count - 1)];
    info->mediaType = mediaType;
    info->direction = direction;
    info->channelCount = bus.channels;
    if (huge)
        info->channelCount = MoxClasses::kHugeCount;
    if (moxVariant() == MoxVariant::ChangingBusInfo) {
        const int changes = static_cast<int>(sizeof MoxClasses::kChangingChannels / sizeof(std::int32_t));
        // Successive calls tell 2, 16, 1, 64 and then 2 again. The counter is shared by the buses
        // of both directions, and calls turned down above do not advance it.
        info->channelCount = MoxClasses::kChangingChannels[m_busInfoCalls++ % changes];
    }
    moxFillText16(info->name, Tarvik::Mox::PlugBusInfo::kNameSize, bus.name);
    info->busType = index == 0 ? kMainBusType : kAuxBusType;
    info->flags = kDefaultActiveFlag;
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ComponentPart::reserved2()
{
    moxLog("component.reserved2");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ComponentPart::reserved3()
{
    moxLog("component.reserved3");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ComponentPart::setActive(bool active)
{
    // Only logged: process() works the same whether or not the component was activated.
    moxLog("component.setActive %d", active ? 1 : 0);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ComponentPart::reserved4()
{
    moxLog("component.reserved4");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ComponentPart::reserved5()
{
    moxLog("component.reserved5");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ProcessorPart::reserved1()
{
    moxLog("processor.reserved1");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ProcessorPart::reserved2()
{
    moxLog("processor.reserved2");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ProcessorPart::reserved3()
{
    moxLog("processor.reserved3");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ProcessorPart::reserved4()
{
    moxLog("processor.reserved4");
    return Tarvik::kNotImplemented;
}

Tarvik::tresult MoxComponent::ProcessorPart::prepareProcessing(Tarvik::Mox::PlugProcessSetup* setup)
{
    if (!setup) {
        moxLog("processor.prepareProcessing null");
        return Tarvik::kInvalidArgument;
    }
    moxLog("processor.prepareProcessing %d %d %d %g", setup->processMode, setup->symbolicSampleSize,
           setup->maxBlockSize, setup->sampleRate);
    // Nothing of the setup is kept. process() goes by the frame count in its own data.
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ProcessorPart::setProcessingActive(bool active)
{
    moxLog("processor.setProcessingActive %d", active ? 1 : 0);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ProcessorPart::process(Tarvik::Mox::PlugProcessData* data)
{
    if (!data) {
        moxLog("processor.process null");
        return Tarvik::kInvalidArgument;
    }
    if (moxIsInstrument())
        countNotes(data);
    else
        applyGainChanges(data);
    // Logged after the input was read, so the line shows the gain and the notes with this block
    // included.
    moxLog("processor.process %d %d %d gain=%g notes=%d", data->frameCount, data->inputBusCount,
           data->outputBusCount, m_gain, m_notes);
    // The input has been taken in and logged by now, but the output buffers stay as the host left
    // them.
    if (moxVariant() == MoxVariant::ProcessFalse)
        return Tarvik::kResultFalse;
    writeOutputs(data);
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxComponent::ProcessorPart::reserved5()
{
    moxLog("processor.reserved5");
    return Tarvik::kNotImplemented;
}

void MoxComponent::ProcessorPart::applyGainChanges(Tarvik::Mox::PlugProcessData* data)
{
    Tarvik::Mox::IParameterChanges* changes = data->inputParameterChanges;
    if (!changes)
        return;
    for (std::int32_t i = 0; i < changes->queueCount(); ++i) {
        Tarvik::Mox::IParamValueQueue* queue = changes->queueAt(i);
        if (!queue || queue->parameterId() != MoxClasses::kGainParameter || queue->pointCount() < 1)
            continue;
        std::int32_t offset = 0;
        double value = 0.0;
        // Only the last point of a queue counts, and its offset is ignored: with 0.2 at frame 0
        // and 0.8 at frame 64, the whole block plays at 0.8. If the point can't be read, the old
        // gain stays.
        if (queue->pointAt(queue->pointCount() - 1, offset, value) == Tarvik::kResultOk)
            m_gain = value;
    }
}

void MoxComponent::ProcessorPart::countNotes(Tarvik::Mox::PlugProcessData* data)
{
    Tarvik::Mox::IEventList* events = data->inputEvents;
    if (!events)
        return;
    for (std::int32_t i = 0; i < events->eventCount(); ++i) {
        Tarvik::Mox::Event event;
        // An event that can't be read is skipped. The count runs on over the blocks and is not
        // reset here.
        if (events->getEvent(i, event) == Tarvik::kResultOk
            && Tarvik::Mox::PlugEvent::fromEvent(event).type == Tarvik::Mox::PlugEvent::kNoteOn)
            ++m_notes;
    }
}

void MoxComponent::ProcessorPart::writeOutputs(Tarvik::Mox::PlugProcessData* data)
{
    // Only what the host handed over is touched: its counts, not ours.
    if (data->outputBusCount < 1 || !data->outputs || data->frameCount < 1)
        return;
    // Only the first output bus is written.
    const Tarvik::Mox::PlugAudioBuffers& out = data->outputs[0];
    // Stays null for the instrument and for a gain without an input bus, and the output is then
    // silence.
    const Tarvik::Mox::PlugAudioBuffers* in =
        !moxIsInstrument() && data->inputBusCount > 0 && data->inputs ? &data->inputs[0] : nullptr;
    for (std::int32_t c = 0; c < out.channelCount && out.channelBuffers; ++c) {
        float* target = out.channelBuffers[c];
        if (!target)
            continue;
        // Channels are paired by number. With a mono input and a stereo output, channel 0 gets the
        // input times the gain and channel 1 gets zeros. A sample of 0.8 at the gain 0.5 becomes
        // 0.4.
        const float* source = in && c < in->channelCount && in->channelBuffers ? in->channelBuffers[c] : nullptr;
        for (std::int32_t f = 0; f < data->frameCount; ++f)
            target[f] = source ? static_cast<float>(source[f] * m_gain) : 0.0f;
    }
}
