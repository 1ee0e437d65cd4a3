#pragma once

#include "audio/driver/zureadepoch.h"
#include "audio/izutransporttask.h"
#include "framework/sdkbase/iaudiostream.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"

#include <atomic>

class ZuAudioBuffer;
class ZuMox3ComponentInstance;
class ZuPluginAudio;

namespace Tarvik {
class IHostAudioStreamService;
class IHostServices;
} // namespace Tarvik

// The audio stream a component instance offers the host. It follows the
// module's transport and the host's: a start of either asks the host to pull
// it, the stop of the last one running to end.
// Counted: the instance holds one reference and every accessor one, so a
// host may keep its readers past the instance's terminate, which detaches
// the stream; reads then fail.
//
// Threads: reads (through an accessor) on the host's audio thread; the rest
// on the thread the host configures the component on.
class ZuMox3ComponentAudioStream : public ZuObject,
                                   public ZuSdkCounted<Tarvik::IAudioStream>,
                                   public IZuTransportTask
{
public:
    static constexpr float kDefaultSampleRate = 48000.0f;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kBitsPerSample = 32;

    // Asks the services for the host's stream service and follows the
    // transport; neither argument is held beyond that.
    ZuMox3ComponentAudioStream(ZuMox3ComponentInstance* instance, Tarvik::IHostServices* services);

    // FUnknown: FUnknown and IAudioStream; the count is atomic and the
    // release that reaches 0 deletes the stream.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;

    // IAudioStream
    Tarvik::tresult reserved4() override;
    Tarvik::tresult reserved5() override;
    std::int32_t bytesPerFrame() override;
    Tarvik::tresult reserved7() override;
    // The instance's output channels; 2 without an instance. Any thread.
    std::int32_t channelCount() override;
    // The audio system's rate; 48000 without one. Any thread.
    float sampleRate() override;
    std::int64_t lengthInFrames() override;
    std::int32_t reservedConstant11() override;
    std::int32_t bitsPerSample() override;
    float frameRate() override;
    Tarvik::IAudioStreamAccessor* createAccessor() override;

    // IZuTransportTask: the host is asked to pull, and to stop, unless the
    // stop came from the host.
    void transportStarted() override;
    void transportStopped() override;

    // Stops the transport without calling the host back; nothing once
    // detached.
    virtual void stopFromHost();
    // The host's transport started or stopped.
    void setHostPlaying(bool playing);

    // Lets go of the transport, the host's pulling and the instance, and
    // returns once no read runs; reads fail from then on.
    void detach();

    // Audio thread: renders frames (at most the buffers' frames at a time)
    // through the driver into the buffers and interleaves the output into
    // buffer; answers the frames, or kReadFailed and writes nothing when
    // detached, without a driver, or for a count below 0 or a null buffer.
    std::int32_t render(std::int32_t frames, float* buffer, ZuAudioBuffer& input, ZuAudioBuffer& output);

    // Null once detached.
    ZuMox3ComponentInstance* instance() const { return m_instance.load(); }
    Tarvik::IHostAudioStreamService* streamService() const { return m_service; }
    bool isDetached() const { return m_detached; }

private:
    // Only the last release deletes.
    ~ZuMox3ComponentAudioStream() override;

    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

    std::atomic<std::int32_t> m_references{1};
    std::atomic<ZuMox3ComponentInstance*> m_instance;
    Tarvik::IHostAudioStreamService* m_service = nullptr;
    // What reads render through; cleared by detach.
    std::atomic<ZuPluginAudio*> m_driver{nullptr};
    void* m_key = nullptr;
    ZuReadEpoch m_readers;
    bool m_stoppingFromHost = false;
    bool m_hostPlaying = false;
    bool m_detached = false;
};
