/*
 * Runs a plug-in's processor as a node of the audio graph. MIDI is queued under a mutex as events
 * and parameter changes; a render swaps those lists for its own when the mutex is free, fills the
 * context from the transport, copies the mixed input into the plug-in's buffers, runs the node and
 * copies the result back. The bus arrays point into those buffers, so both are rebuilt together.
 * deactivate() takes the base lock and activate() gives it back, and a rebuild for a new block
 * size belongs between the two.
 */
#include "plugins/host/zumox3plugprocess.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zutransport.h"
#include "framework/sdkbase/eventlist.h"
#include "midi/zumidievent.h"
#include "plugins/host/iplugcomponent.h"
#include "plugins/host/iplugmidimapping.h"
#include "plugins/host/iplugprocessor.h"
#include "plugins/host/parameterchanges.h"
#include "plugins/host/plugevent.h"
#include "plugins/host/zumox3plugin.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kStereo = 2;
constexpr double kDefaultSampleRate = 44100.0;
constexpr double kDefaultTempo = 120.0;
constexpr std::int32_t kDefaultTimeSignature = 4;
constexpr std::uint16_t kLiveEventFlag = 1;
constexpr std::int32_t kNoNoteId = -1;
constexpr double kMidiMaximum = 127.0;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr std::int32_t kMappingBus = 0;
// Bits of the context state: system time, quarter-note position, tempo,
// time signature, SMPTE offset and clock valid.
constexpr std::uint32_t kContextValid =
    Tarvik::Mox::PlugProcessContext::kSystemTimeValid | Tarvik::Mox::PlugProcessContext::kProjectTimeMusicValid
    | Tarvik::Mox::PlugProcessContext::kTempoValid | Tarvik::Mox::PlugProcessContext::kTimeSignatureValid
    | Tarvik::Mox::PlugProcessContext::kSmpteValid | Tarvik::Mox::PlugProcessContext::kClockValid;

// MIDI status types.
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kPolyPressure = 0xA0;
constexpr int kControlChange = 0xB0;
constexpr int kChannelPressure = 0xD0;
constexpr int kPitchBend = 0xE0;

ZuObject* ownerOf(ZuMox3Plugin* node)
{
    return node ? node->ownerObject() : nullptr;
}

// Audio thread: frames of one buffer into another, as many as both hold.
void copyChannels(const ZuAudioBuffer* from, ZuAudioBuffer* to, int frames)
{
    // With 2 source and 3 destination channels the third keeps what it held, so process() has to
    // clear the plug-in's buffers before copying.
    const int channels = std::min(from->channelCount(), to->channelCount());
    frames = std::min({frames, from->frameCount(), to->frameCount()});
    // A negative count would turn into a huge length in the cast to size_t below.
    if (frames <= 0)
        return;
    for (int c = 0; c < channels; ++c)
        std::memcpy(to->channel(c), from->channel(c), sizeof(float) * static_cast<std::size_t>(frames));
}

} // namespace

ZuMox3PlugProcess::ZuMox3PlugProcess(ZuMox3Plugin* node)
    : ZuPluginProcess(ownerOf(node))
{
    // Each kind of input has two lists: the incoming one is filled by queueMidiEvent() while the
    // render reads the block one. The destructor releases the references made here.
    m_incomingEvents = new Tarvik::Mox::EventList(kEventCapacity);
    m_blockEvents = new Tarvik::Mox::EventList(kEventCapacity);
    m_incomingChanges = new Tarvik::Mox::ParameterChanges(kParameterQueues);
    m_blockChanges = new Tarvik::Mox::ParameterChanges(kParameterQueues);
    ZuAudioSys* sys = audioSys();
    const int frames = sys ? sys->blockSize() : 0;
    m_pluginInput = new ZuAudioBuffer(frames, kStereo);
    m_pluginOutput = new ZuAudioBuffer(frames, kStereo);
    m_pluginBlockSize = frames;
    m_processContext.sampleRate = kDefaultSampleRate;
    m_processContext.tempo = kDefaultTempo;
    m_processContext.timeSigNumerator = kDefaultTimeSignature;
    m_processContext.timeSigDenominator = kDefaultTimeSignature;
    m_processData.processContext = &m_processContext;
    m_processData.inputEvents = m_blockEvents;
    m_processData.inputParameterChanges = m_blockChanges;
    // Stored before prepareBuses(), which asks it for the bus layout. A null node leaves the
    // process inactive and without buses.
    m_node.store(node);
    if (!node)
        return;

    setMediaDevice(node);
    if (nodeName().isEmpty())
        setName(node->ZuMediaDevice::name());
    prepareBuses();
    // The block that goes on is the plug-in's output: a side-chain input
    // (stereo and mono make 3 channels) would give a layout the channel
    // cannot take back, and the insert would change nothing.
    int channels = 0;
    for (int j = 0; j < m_outputBusCount; ++j)
        channels += m_outputBuses[j].channelCount;
    if (channels < 1)
        channels = std::max(m_pluginInput->channelCount(), m_pluginOutput->channelCount());
    setBusType(busTypeForChannelCount(channels), channels);
    takeAudioSettings();
    // activate() unlocks only what is marked as held, so this pair starts the plug-in under the
    // lock and ends unlocked.
    holdLocked();
    activate();
}

ZuMox3PlugProcess::~ZuMox3PlugProcess()
{
    // No render may still read what goes below.
    detachFromGraph();
    // Frees only the pointer arrays; the samples they point to belong to the two buffers deleted
    // next.
    freeBuses();
    delete m_pluginInput;
    delete m_pluginOutput;
    m_incomingEvents->release();
    m_blockEvents->release();
    m_incomingChanges->release();
    m_blockChanges->release();
}

void ZuMox3PlugProcess::freeBuses()
{
    for (int j = 0; j < m_inputBusCount; ++j)
        delete[] m_inputBuses[j].channelBuffers;
    delete[] m_inputBuses;
    for (int j = 0; j < m_outputBusCount; ++j)
        delete[] m_outputBuses[j].channelBuffers;
    delete[] m_outputBuses;
    // Reset so that a second call finds nothing to free: prepareBuses() and the destructor both
    // come through here.
    m_inputBuses = m_outputBuses = nullptr;
    m_inputBusCount = m_outputBusCount = 0;
}

void ZuMox3PlugProcess::prepareBuses()
{
    freeBuses();
    ZuMox3Plugin* node = m_node.load();

    // One reading of the module's counts sizes both the arrays and the
    // buffers their channel pointers point into.
    struct Direction
    {
        int direction;
        ZuAudioBuffer* buffer;
        Tarvik::Mox::PlugAudioBuffers** buses;
        int* count;
        int channels = 0;
    };
    Direction directions[] = {{Tarvik::Mox::kBusDirectionInput, m_pluginInput, &m_inputBuses, &m_inputBusCount},
                              {Tarvik::Mox::kBusDirectionOutput, m_pluginOutput, &m_outputBuses, &m_outputBusCount}};
    for (Direction& d : directions) {
        // The node cuts counts to the channel limit and below 0 to 0.
        const int count = node ? node->busCount(d.direction) : 0;
        *d.count = count;
        *d.buses = count > 0 ? new Tarvik::Mox::PlugAudioBuffers[count] : nullptr;
        // The buses of a direction share the limit: with 40, 20 and 10 channels the third gets
        // min(10, 64 - 60) = 4, and any after it 0.
        for (int j = 0; j < count; ++j) {
            // Buses beyond the channel limit get none.
            const int channels =
                std::min(node->busChannelCount(d.direction, j), ZuMox3Plugin::kMaxChannels - d.channels);
            (*d.buses)[j].channelCount = channels;
            (*d.buses)[j].channelBuffers = channels > 0 ? new float*[channels] : nullptr;
            d.channels += channels;
        }
    }
    // Both buffers take the wider direction's count: inputs of 2 and 1 with one output of 2 give 3
    // channels each, and no output bus points to the third.
    const int channels = std::max(directions[0].channels, directions[1].channels);
    for (Direction& d : directions) {
        d.buffer->setBusType(busTypeForChannelCount(channels), channels);
        d.buffer->setFrameCount(m_pluginBlockSize);
        // Runs on across the buses: a stereo bus takes channels 0 and 1, the next starts at 2. The
        // pointers are read once the buffer has its final size.
        int next = 0;
        for (int j = 0; j < *d.count; ++j) {
            Tarvik::Mox::PlugAudioBuffers& bus = (*d.buses)[j];
            for (int c = 0; c < bus.channelCount; ++c)
                bus.channelBuffers[c] = d.buffer->channel(next++);
        }
    }

    ZuAudioSys* sys = audioSys();
    // Back to defaults, which drops the sample size too; takeAudioSettings() sets it again and so
    // has to run before the processor is prepared.
    m_processSetup = Tarvik::Mox::PlugProcessSetup();
    m_processSetup.maxBlockSize = sys ? sys->blockSize() : m_pluginBlockSize;
    m_processSetup.sampleRate = sys ? sys->sampleRate() : m_sampleRate;
    m_processData.processMode = 0;
    m_processData.symbolicSampleSize = Tarvik::Mox::kSampleSize32;
    m_processData.frameCount = m_processSetup.maxBlockSize;
    m_processData.inputBusCount = m_inputBusCount;
    m_processData.outputBusCount = m_outputBusCount;
    m_processData.inputs = m_inputBuses;
    m_processData.outputs = m_outputBuses;
    m_processData.inputParameterChanges = m_blockChanges;
    m_processData.inputEvents = m_blockEvents;
    m_processData.outputParameterChanges = nullptr;
    m_processData.outputEvents = nullptr;
    m_processData.processContext = &m_processContext;
}

void ZuMox3PlugProcess::takeAudioSettings()
{
    ZuAudioSys* sys = audioSys();
    if (sys) {
        m_sampleRate = sys->sampleRate();
        m_pluginBlockSize = sys->blockSize();
    }
    m_processSetup.maxBlockSize = m_pluginBlockSize;
    m_processSetup.sampleRate = m_sampleRate;
    m_processSetup.symbolicSampleSize = Tarvik::Mox::kSampleSize32;
    m_processData.frameCount = m_pluginBlockSize;
}

void ZuMox3PlugProcess::holdLocked()
{
    // The flag pairs one lock() with one unlock(), however many paths ask for the lock.
    if (m_held)
        return;
    lock();
    m_held = true;
}

void ZuMox3PlugProcess::activate()
{
    if (m_active)
        return;
    ZuMox3Plugin* node = m_node.load();
    if (!node) {
        holdLocked();
        return;
    }
    takeAudioSettings();
    if (Tarvik::Mox::IPlugComponent* component = node->component())
        component->setActive(true);
    if (Tarvik::Mox::IPlugProcessor* processor = node->audioProcessor()) {
        processor->prepareProcessing(&m_processSetup);
        processor->setProcessingActive(true);
    }
    m_active = true;
    // Released last, so that no block reaches a plug-in that is only half switched on.
    if (m_held) {
        m_held = false;
        unlock();
    }
}

void ZuMox3PlugProcess::deactivate()
{
    if (!m_active)
        return;
    ZuMox3Plugin* node = m_node.load();
    // Taken before the plug-in is switched off and still held on return; the next activate() with
    // a node releases it.
    holdLocked();
    m_active = false;
    if (!node)
        return;
    if (Tarvik::Mox::IPlugComponent* component = node->component())
        component->setActive(false);
    if (Tarvik::Mox::IPlugProcessor* processor = node->audioProcessor())
        processor->setProcessingActive(false);
}

void ZuMox3PlugProcess::detachNode()
{
    // Needed although deactivate() locks too, since that returns early when already inactive. The
    // node is cleared only afterwards, because the plug-in is switched off through it, and the
    // lock then stays held.
    holdLocked();
    deactivate();
    // A queuing thread asks the node's mapping under the queue mutex.
    std::lock_guard<std::mutex> guard(m_queueMutex);
    m_node.store(nullptr);
    setMediaDevice(nullptr);
}

bool ZuMox3PlugProcess::needsRestart()
{
    if (!m_node.load()) {
        holdLocked();
        return false;
    }
    return m_active;
}

void ZuMox3PlugProcess::blockSizeChanged()
{
    ZuPluginProcess::blockSizeChanged();
    if (!needsRestart())
        return;
    // The lock taken here covers the rebuild, as the render reads the arrays and buffers that
    // prepareBuses() replaces.
    deactivate();
    ZuAudioSys* sys = audioSys();
    m_pluginBlockSize = sys ? sys->blockSize() : m_pluginBlockSize;
    prepareBuses();
    activate();
}

void ZuMox3PlugProcess::sampleRateChanged()
{
    ZuPluginProcess::sampleRateChanged();
    if (!needsRestart())
        return;
    // The bus layout does not depend on the rate, so nothing is rebuilt; activate() reads the new
    // rate and prepares the processor with it.
    deactivate();
    activate();
}

// Audio thread.
bool ZuMox3PlugProcess::process()
{
    if (!needsProcessing())
        return hasOutput();
    mixSources();
    ZuMox3Plugin* node = m_node.load();
    if (!node)
        return finishProcessing(false);
    moveQueuedInput();
    const ZuTransportTimeRecord* record = fillTransportTimeRecord(audioSys(), ZuTransport::instance(), &m_timeRecord);
    // Without a time record the plug-in is skipped and the mixed input goes on as the output.
    if (!record)
        return finishProcessing(true);

    for (std::int32_t i = 0; i < m_blockEvents->eventCount(); ++i) {
        Tarvik::Mox::Event* stored = m_blockEvents->eventAt(i);
        Tarvik::Mox::PlugEvent typed = Tarvik::Mox::PlugEvent::fromEvent(*stored);
        // queueMidiEvent() leaves 0 here. Every event gets the position of the block's start,
        // while its sampleOffset keeps its place within the block.
        typed.ppqPosition = record->quarterPosition;
        *stored = typed.toEvent();
    }
    fillContext(*record);
    for (int j = 0; j < m_inputBusCount; ++j)
        m_inputBuses[j].silenceFlags = 0;
    for (int j = 0; j < m_outputBusCount; ++j)
        m_outputBuses[j].silenceFlags = 0;
    m_pluginInput->clear();
    m_pluginOutput->clear();
    // A host slice shorter than the prepared size is all the plug-in gets:
    // its time and state move by the frames it renders, no more.
    const int frames = std::min(blockSize(), m_pluginBlockSize);
    m_processData.frameCount = frames;
    ZuAudioBuffer* out = output();
    copyChannels(out, m_pluginInput, frames);
    // On failure nothing is copied back, so the output keeps the mixed input.
    if (node->process(&m_processData))
        copyChannels(m_pluginOutput, out, frames);
    return finishProcessing(true);
}

// Audio thread. Never waits: while a queuing thread holds the mutex this
// block gets no new input, and the queued input waits for the next one.
void ZuMox3PlugProcess::moveQueuedInput()
{
    // Cleared before the mutex is tried: input already played must not play again when the mutex
    // is busy, and the swap then hands empty lists to the queuing side.
    m_blockEvents->clear();
    m_blockChanges->clearQueue();
    std::unique_lock<std::mutex> guard(m_queueMutex, std::try_to_lock);
    if (!guard.owns_lock())
        return;
    std::swap(m_incomingEvents, m_blockEvents);
    std::swap(m_incomingChanges, m_blockChanges);
    // The swap exchanged the list pointers, so these must follow, or the plug-in would read the
    // lists now being filled.
    m_processData.inputEvents = m_blockEvents;
    m_processData.inputParameterChanges = m_blockChanges;
}

// Audio thread.
void ZuMox3PlugProcess::fillContext(const ZuTransportTimeRecord& record)
{
    Tarvik::Mox::PlugProcessContext& context = m_processContext;
    // Seconds to nanoseconds: 1.5 becomes 1500000000.
    context.systemTime = static_cast<std::int64_t>(record.systemTime * kNanosecondsPerSecond);
    context.sampleRate = record.sampleRate;
    context.projectTimeSamples = static_cast<std::int64_t>(record.samplePosition);
    context.tempo = record.tempo;
    context.timeSigNumerator = record.timeSignatureNumerator;
    context.timeSigDenominator = record.timeSignatureDenominator;
    context.smpteOffsetSubframes = record.smpteOffset;
    context.samplesToNextClock = record.samplesToNextClock;
    context.projectTimeMusic = record.quarterPosition;
    // Assigned rather than combined, so the playing bit of an earlier block is gone once the
    // transport stops.
    context.state = kContextValid;
    if (record.flags & ZuTransportTimeRecord::kRunningFlag)
        context.state |= Tarvik::Mox::PlugProcessContext::kPlaying;
}

void ZuMox3PlugProcess::queueMidiEvent(ZuMidiEvent* event)
{
    if (!event)
        return;
    Tarvik::Mox::PlugEvent record;
    record.busIndex = 0;
    record.sampleOffset = event->extraInt2();
    record.ppqPosition = 0.0;
    record.flags = kLiveEventFlag;
    const auto channel = static_cast<std::int16_t>(event->channel());
    const auto key = static_cast<std::int16_t>(event->key());
    // Scales 0 to 127 onto 0.0 to 1.0, so 64 gives about 0.504. Control changes and pitch bend use
    // the same value.
    const double velocity = event->velocity() / kMidiMaximum;

    // Held through the whole switch, because queueControllerChange() expects it. The event is
    // mostly read beforehand, which keeps the hold short: a render that finds the mutex taken gets
    // no new input for that block.
    std::lock_guard<std::mutex> guard(m_queueMutex);
    switch (event->status()) {
    case kNoteOff:
        record.type = Tarvik::Mox::PlugEvent::kNoteOff;
        record.data.noteOff = {channel, key, static_cast<float>(velocity), kNoNoteId, 0.0f};
        break;
    case kNoteOn:
        // Velocity 0 stays a note on.
        record.type = Tarvik::Mox::PlugEvent::kNoteOn;
        // The initialisers are positional and differ from the note off: here the velocity comes
        // fourth and the note id last.
        record.data.noteOn = {channel, key, 0.0f, static_cast<float>(velocity), 0, kNoNoteId};
        break;
    case kPolyPressure:
        record.type = Tarvik::Mox::PlugEvent::kPolyPressure;
        record.data.polyPressure = {channel, key, static_cast<float>(velocity), kNoNoteId};
        break;
    case kControlChange:
        // Controllers become parameter changes, not events, and so return before the event list
        // below.
        queueControllerChange(channel, event->data1(), velocity, record.sampleOffset);
        return;
    case kChannelPressure:
        // Channel pressure has a single data byte, in the place where a note has its key.
        queueControllerChange(channel, Tarvik::Mox::kControllerChannelPressure, key / kMidiMaximum,
                              record.sampleOffset);
        return;
    case kPitchBend:
        queueControllerChange(channel, Tarvik::Mox::kControllerPitchBend, velocity, record.sampleOffset);
        return;
    default:
        return;
    }
    Tarvik::Mox::Event typed = record.toEvent();
    m_incomingEvents->addEvent(typed);
}

// Under the queue mutex.
void ZuMox3PlugProcess::queueControllerChange(int channel, int controller, double value, int sampleOffset)
{
    // detachNode() clears the node under the same mutex, so it cannot be detached between this
    // load and the use of its mapping.
    ZuMox3Plugin* node = m_node.load();
    Tarvik::Mox::IPlugMidiMapping* mapping = node ? node->midiMapping() : nullptr;
    if (!mapping)
        return;
    Tarvik::Mox::ParamID id = Tarvik::Mox::kNoParamId;
    if (mapping->parameterForController(kMappingBus, static_cast<std::int16_t>(channel),
                                        static_cast<std::int16_t>(controller), id)
        != Tarvik::kResultOk)
        return;
    std::int32_t index = 0;
    Tarvik::Mox::IParamValueQueue* queue = m_incomingChanges->addQueue(id, index);
    queue->addPoint(sampleOffset, value, index);
}
