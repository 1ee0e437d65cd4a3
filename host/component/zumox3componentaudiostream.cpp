/*
 * Lets a host pull the module's audio. A start or stop of the module's transport, or of the host's
 * through setHostPlaying, asks the host's stream service to begin or end pulling; an accessor's
 * read then lands in render, which runs the driver and interleaves its output. The configuring
 * thread and the audio thread share the driver and instance pointers as atomics, with m_readers
 * marking the reads in progress. The instance is held by plain pointer, so detach has to run
 * before it goes away.
 */
#include "host/component/zumox3componentaudiostream.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zutransport.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/sdkbase/iaudiostreamaccessor.h"
#include "host/hostapi/ihostaudiostreamservice.h"
#include "host/access/hostinterface.h"
#include "host/component/zumox3componentaudiostreamaccessor.h"
#include "host/component/zumox3componentinstance.h"

#include <algorithm>
#include <limits>

namespace {

const QString kStreamName = QStringLiteral("ZuMox3ComponentAudioStream");
constexpr std::int32_t kStreamBytesPerSample = 4;
constexpr std::int32_t kStreamConstant11 = 2;
// Asked of the host when a transport starts.
constexpr std::int32_t kStartValue = 0;
constexpr std::int32_t kStartMask = -1;
constexpr bool kStartFlag = false;

} // namespace

ZuMox3ComponentAudioStream::ZuMox3ComponentAudioStream(ZuMox3ComponentInstance* instance,
                                                       Tarvik::IHostServices* services)
    : ZuObject(kStreamName, nullptr)
    , m_instance(instance)
{
    // Owned from here on and released in detach. Null is accepted: the stream then follows the
    // transport without asking the host for anything.
    m_service = hostService<Tarvik::IHostAudioStreamService>(services);
    if (instance) {
        m_driver.store(instance->pluginAudio());
        // The cast comes before the conversion to void*, because the driver gets a bare address
        // and a base class part may lie at another address than the whole object.
        m_key = static_cast<ZuAudioProcess*>(instance->processObject());
    }
    if (ZuTransport* transport = ZuTransport::instance())
        transport->addTask(this);
}

ZuMox3ComponentAudioStream::~ZuMox3ComponentAudioStream()
{
    // Covers a last release without an earlier detach, when the transport still lists this object
    // as a task; after a detach it returns at once.
    detach();
}

Tarvik::tresult ZuMox3ComponentAudioStream::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IAudioStream::iid) {
        addRef();
        *obj = static_cast<Tarvik::IAudioStream*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

std::int32_t ZuMox3ComponentAudioStream::sdkAddRef()
{
    return m_references.fetch_add(1) + 1;
}

std::int32_t ZuMox3ComponentAudioStream::sdkRelease()
{
    // fetch_sub answers the old count, so the result is kept in a local and no member is read
    // after the delete.
    const std::int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

Tarvik::tresult ZuMox3ComponentAudioStream::reserved4() { return Tarvik::kResultOk; }
Tarvik::tresult ZuMox3ComponentAudioStream::reserved5() { return Tarvik::kResultOk; }

std::int32_t ZuMox3ComponentAudioStream::bytesPerFrame()
{
    // With 2 channels of 4-byte samples a frame takes 8 bytes.
    return channelCount() * kStreamBytesPerSample;
}

Tarvik::tresult ZuMox3ComponentAudioStream::reserved7() { return Tarvik::kResultOk; }

std::int32_t ZuMox3ComponentAudioStream::channelCount()
{
    // The reader has to be entered before the pointer is loaded: detach clears the pointer and
    // then waits, so it cannot return while an instance loaded here is in use.
    ZuReadEpoch::Reader reading(m_readers);
    ZuMox3ComponentInstance* instance = m_instance.load();
    return instance ? instance->outputChannelCount() : kDefaultChannels;
}

float ZuMox3ComponentAudioStream::sampleRate()
{
    ZuAudioSys* system = ZuAudioSys::instance();
    return system ? float(system->sampleRate()) : kDefaultSampleRate;
}

std::int64_t ZuMox3ComponentAudioStream::lengthInFrames()
{
    return std::numeric_limits<std::int64_t>::max();
}

std::int32_t ZuMox3ComponentAudioStream::reservedConstant11() { return kStreamConstant11; }
std::int32_t ZuMox3ComponentAudioStream::bitsPerSample() { return kBitsPerSample; }
float ZuMox3ComponentAudioStream::frameRate() { return sampleRate(); }

Tarvik::IAudioStreamAccessor* ZuMox3ComponentAudioStream::createAccessor()
{
    return new ZuMox3ComponentAudioStreamAccessor(this);
}

void ZuMox3ComponentAudioStream::transportStarted()
{
    // Asks even if the host's transport already has the stream pulled, so two starts can be
    // followed by a single stop.
    if (m_service)
        m_service->startPulling(this, kStartValue, kStartMask, kStartFlag);
}

void ZuMox3ComponentAudioStream::transportStopped()
{
    // Keeps quiet in two cases: the stop came through stopFromHost, or the host's own transport
    // still runs and needs the audio.
    if (!m_stoppingFromHost && !m_hostPlaying && m_service)
        m_service->stopPulling();
}

void ZuMox3ComponentAudioStream::setHostPlaying(bool playing)
{
    // A repeated state is ignored, so the host is asked only on a change.
    if (m_detached || playing == m_hostPlaying)
        return;
    m_hostPlaying = playing;
    if (!m_service)
        return;
    ZuTransport* transport = ZuTransport::instance();
    // When the host stops while the module's transport runs, pulling goes on; transportStopped
    // ends it later, as m_hostPlaying is false by then.
    if (playing)
        m_service->startPulling(this, kStartValue, kStartMask, kStartFlag);
    else if (!transport || !transport->isRunning())
        m_service->stopPulling();
}

void ZuMox3ComponentAudioStream::stopFromHost()
{
    if (m_detached)
        return;
    // The flag is up only during stop(), so it silences a transportStopped made within that call
    // and no later one.
    m_stoppingFromHost = true;
    if (ZuTransport* transport = ZuTransport::instance())
        transport->stop();
    m_stoppingFromHost = false;
}

void ZuMox3ComponentAudioStream::detach()
{
    if (m_detached)
        return;
    // Set first, so that setHostPlaying and stopFromHost do nothing if they are called during the
    // steps below.
    m_detached = true;
    if (ZuTransport* transport = ZuTransport::instance())
        transport->removeTask(this);
    // Both pointers are cleared before the wait: a read that starts later finds null and fails,
    // and one that loaded them earlier is waited for. Waiting first would let a new read slip in
    // with the old pointers.
    m_driver.store(nullptr);
    m_instance.store(nullptr);
    m_readers.waitOutReaders();
    if (m_service) {
        m_service->stopPulling();
        m_service->release();
        m_service = nullptr;
    }
}

// Audio thread.
std::int32_t ZuMox3ComponentAudioStream::render(std::int32_t frames, float* buffer, ZuAudioBuffer& input,
                                                ZuAudioBuffer& output)
{
    // A null buffer passes when frames is 0; such a read answers 0 without running the driver,
    // provided the stream is still attached.
    if (frames < 0 || (frames > 0 && !buffer))
        return Tarvik::IAudioStreamAccessor::kReadFailed;
    ZuReadEpoch::Reader reading(m_readers);
    ZuPluginAudio* driver = m_driver.load();
    ZuMox3ComponentInstance* instance = m_instance.load();
    if (!driver || !instance)
        return Tarvik::IAudioStreamAccessor::kReadFailed;
    const int channels = std::max(0, int(instance->outputChannelCount()));
    const int capacity = std::min(input.frameCount(), output.frameCount());
    // A capacity of 0 would make each slice empty, and the loop below would never end.
    if (capacity < 1)
        return Tarvik::IAudioStreamAccessor::kReadFailed;
    const int written = output.channelCount();
    // Longer reads render in slices of the buffers' size, one cycle each.
    for (std::int32_t done = 0; done < frames;) {
        // With 100000 frames and a capacity of 44100 the slices are 44100, 44100 and 11800; for 2
        // channels the second starts at float 88200 of the buffer.
        const int slice = std::min(capacity, int(frames - done));
        driver->process(m_key, input.channels(), output.channels(), unsigned(slice));
        float* target = buffer + std::size_t(done) * std::size_t(channels);
        for (int i = 0; i < slice; ++i) {
            // The layout follows the instance's channels, not the output buffer's. With 6 against
            // 2, each frame takes 6 floats and the last 4 are silence.
            for (int c = 0; c < channels; ++c)
                *target++ = c < written ? output.channel(c)[i] : 0.0f;
        }
        done += slice;
    }
    return frames;
}
