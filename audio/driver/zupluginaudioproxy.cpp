/*
 * Renders one process object through a graph device of its own, using the host's buffers in place
 * of a sound card. A host block first passes the host's transport state on, then is cut into
 * slices no longer than the prepared size. For each slice the channel pointers are set, the device
 * runs one cycle and fetches them through inputChannelBuffer and outputChannelBuffer, and they are
 * cleared again. Sizes, rate and latencies are atomics because the configuring thread writes them
 * and the audio thread reads them.
 */
#include "audio/driver/zupluginaudioproxy.h"

#include "audio/izuplughostinfo.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudioprocess.h"
#include "audio/zuplugininstancecount.h"
#include "audio/zutransport.h"

#include <algorithm>
#include <cstring>

namespace {

const QString kProxyName = QStringLiteral("ZuPluginAudioProxy");
const QString kProxyDriverName = QStringLiteral("MOX3 Proxy Audio");
constexpr int kDefaultHostChannels = 2;

QStringList instanceChannelNames(const QString& format, int instances, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(format.arg(instances).arg(i));
    return names;
}

// A host pointer moved to the slice, or null.
float* sliceOf(float** channels, int channel, int offset)
{
    // The null test comes before the addition, so a missing channel stays null for slices at an
    // offset above 0 too.
    return channels && channels[channel] ? channels[channel] + offset : nullptr;
}

} // namespace

ZuPluginAudioProxy::ZuPluginAudioProxy(ZuAudioProcess* component, IAudioClient* client, ZuObject* owner)
    : ZuObject(kProxyName, owner)
    , ZuAbstractAudio(client)
    , m_component(component)
    , m_hostInfo(dynamic_cast<IZuPlugHostInfo*>(component))
{
    const int instances = ZuPluginInstanceCount::current();
    const Channels channels = channelsOf(component);
    // Fixed for the proxy's life: a process object that changes its channel counts later needs a
    // new proxy.
    m_inputCount = channels.inputs;
    m_outputCount = channels.outputs;
    m_inputChannelNames = instanceChannelNames(QStringLiteral("In (%1) %2"), instances, m_inputCount);
    m_outputChannelNames = instanceChannelNames(QStringLiteral("Out (%1) %2"), instances, m_outputCount);
    m_driverNames = QStringList{kProxyDriverName};
    // The base class version is named explicitly because the override here reads m_hostBlockSize,
    // which is still 0.
    m_hostBlockSize.store(ZuAbstractAudio::bufferSize());

    auto* device = new ZuAudioDevice(this, this);
    m_device = device;
    // Without a bus the device still runs its cycles, but the process object is not connected to
    // it.
    const QStringList buses = device->outputBusNames();
    if (!buses.isEmpty())
        m_outputBus = qobject_cast<ZuAudioProcess*>(device->createOutputBus(buses.first()));
    if (m_outputBus && m_component)
        m_outputBus->addSource(m_component, false, 0);
}

ZuPluginAudioProxy::~ZuPluginAudioProxy()
{
    // Undone in reverse order of the constructor: source off the bus, bus back to the device, then
    // the device itself. The device is deleted here, while the members it was built on still
    // exist.
    auto* device = m_device;
    if (m_outputBus) {
        if (m_component)
            m_outputBus->removeSource(m_component, -1);
        if (device)
            device->releaseBus(m_outputBus);
    }
    m_device = nullptr;
    delete device;
}

void ZuPluginAudioProxy::setInputLatency(int frames) { m_inputLatency.store(frames); }
void ZuPluginAudioProxy::setOutputLatency(int frames) { m_outputLatency.store(frames); }

void ZuPluginAudioProxy::setBlockSize(int frames)
{
    if (frames < 1)
        return;
    // Both copies are set together; the atomic one is what the audio thread reads.
    m_blockSize = frames;
    m_hostBlockSize.store(frames);
}

bool ZuPluginAudioProxy::setSampleRate(double rate)
{
    // Takes the rate unchecked; ZuPluginAudio::setSampleRate has already refused values that are
    // not finite and above 0.
    m_sampleRate.store(rate);
    return true;
}

ZuPluginAudioProxy::Channels ZuPluginAudioProxy::channelsOf(ZuAudioProcess* component)
{
    // The cast gives null for a null component as well, which then counts as two channels each
    // way.
    auto* info = dynamic_cast<IZuPlugHostInfo*>(component);
    Channels channels;
    // The clamp keeps the counts within the fixed pointer arrays: 100 becomes 64 and -1 becomes 0.
    channels.inputs = std::clamp(info ? info->inputChannelCount() : kDefaultHostChannels, 0, kMaxHostChannels);
    channels.outputs = std::clamp(info ? info->outputChannelCount() : kDefaultHostChannels, 0, kMaxHostChannels);
    return channels;
}

// Audio thread: only requests; the transport's tick carries them out on its
// own thread while "SyncToHost" is on.
void ZuPluginAudioProxy::syncTransport()
{
    ZuTransport* transport = ZuTransport::instance();
    if (!transport || !m_hostInfo)
        return;
    ZuTransport::HostState state;
    const IZuPlugHostInfo::TimeSignature signature = m_hostInfo->timeSignature();
    state.numerator = signature.numerator;
    state.denominator = signature.denominator;
    state.tempo = m_hostInfo->tempo();
    state.playing = m_hostInfo->isPlaying();
    const double position = m_hostInfo->samplePosition();
    const double rate = m_sampleRate.load();
    // A negative position or an unset rate leaves seconds and frames at their defaults. Position
    // 96000 at a rate of 48000 gives 2 seconds.
    if (position >= 0 && rate > 0) {
        state.seconds = position / rate;
        state.frames = qint64(position);
    }
    transport->requestHostState(state);
}

// Audio thread.
void ZuPluginAudioProxy::processBlock(float** inputs, float** outputs, unsigned frames)
{
    if (!m_device || frames == 0)
        return;
    // Once per host block, before slicing, so the request carries the position the host reports
    // for the whole block.
    syncTransport();
    // At least 1, since a step of 0 would keep the loop below from ending.
    const int prepared = std::max(1, m_hostBlockSize.load());
    const qint64 total = qint64(frames);
    // A block of 1200 frames with 512 prepared renders as 512, 512 and 176 frames at offsets 0,
    // 512 and 1024. The 64-bit offset cannot overflow on the last step.
    for (qint64 offset = 0; offset < total; offset += prepared)
        renderSlice(inputs, outputs, int(offset), int(std::min<qint64>(prepared, total - offset)));
}

// Audio thread.
void ZuPluginAudioProxy::renderSlice(float** inputs, float** outputs, int offset, int frames)
{
    m_blockTime.advance(double(frames), m_sampleRate.load());

    // A non-null host array must have at least this many entries, as each one is read.
    for (int c = 0; c < m_inputCount; ++c)
        m_hostInputs[c] = sliceOf(inputs, c, offset);
    for (int c = 0; c < m_outputCount; ++c)
        m_hostOutputs[c] = sliceOf(outputs, c, offset);
    // From here until the reset below, blockSize and bufferSize report this slice's length, which
    // may be shorter than the prepared size.
    m_sliceFrames.store(frames);
    ZuAudioBuffer::setRenderFrames(frames);
    m_device->processBlock();
    ZuAudioBuffer::setRenderFrames(0);
    m_sliceFrames.store(0);
    // The host lends its buffers for the call only, so no pointer to them may outlive the slice.
    std::fill(m_hostInputs, m_hostInputs + m_inputCount, nullptr);
    std::fill(m_hostOutputs, m_hostOutputs + m_outputCount, nullptr);
}

// Audio thread.
void ZuPluginAudioProxy::silence(float** outputs, unsigned frames)
{
    if (!outputs)
        return;
    // Clears the full host block in one go, whatever the prepared size, and skips outputs the host
    // left null.
    for (int c = 0; c < m_outputCount; ++c) {
        if (outputs[c])
            std::memset(outputs[c], 0, size_t(frames) * sizeof(float));
    }
}

bool ZuPluginAudioProxy::isRunning() { return true; }

// Audio thread.
float* ZuPluginAudioProxy::inputChannelBuffer(int channel)
{
    return channel >= 0 && channel < m_inputCount ? m_hostInputs[channel] : nullptr;
}

// Audio thread.
float* ZuPluginAudioProxy::outputChannelBuffer(int channel)
{
    return channel >= 0 && channel < m_outputCount ? m_hostOutputs[channel] : nullptr;
}

int ZuPluginAudioProxy::inputLatency() { return m_inputLatency.load(); }
int ZuPluginAudioProxy::outputLatency() { return m_outputLatency.load(); }
double ZuPluginAudioProxy::samplePosition() { return m_blockTime.samplePosition(); }
double ZuPluginAudioProxy::systemTime() { return m_blockTime.systemTimeNs(); }

void ZuPluginAudioProxy::blockTime(double* samplePosition, double* systemTimeNs)
{
    m_blockTime.read(samplePosition, systemTimeNs);
}

// Audio thread as well.
int ZuPluginAudioProxy::blockSize()
{
    // Loaded once, so the value tested is the value returned even if the slice ends in between.
    const int slice = m_sliceFrames.load();
    return slice > 0 ? slice : m_hostBlockSize.load();
}

// Audio thread as well.
int ZuPluginAudioProxy::bufferSize()
{
    return blockSize();
}
