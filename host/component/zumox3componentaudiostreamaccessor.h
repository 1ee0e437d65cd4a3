#pragma once

#include "framework/sdkbase/iaudiostreamaccessor.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"

class ZuAudioBuffer;
class ZuMox3ComponentAudioStream;

// A host's reader of the component's audio stream. Its buffers are made
// once at the largest read slice, so read allocates nothing. It holds one
// reference to its stream; dropping the reader stops the module's transport
// on the GUI thread, whatever thread the host releases it on.
class ZuMox3ComponentAudioStreamAccessor : public ZuObject,
                                           public ZuSdkCounted<Tarvik::IAudioStreamAccessor>
{
public:
    // Frames of one read slice: the block size the instance prepares.
    static constexpr int kCapacityFrames = 44100;
    static constexpr float kDefaultSampleRate = 48000.0f;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kDefaultSettingA = 0;
    static constexpr std::int32_t kDefaultSettingB = 32;
    static constexpr std::int32_t kDefaultSettingC = 32;

    explicit ZuMox3ComponentAudioStreamAccessor(ZuMox3ComponentAudioStream* stream);

    // FUnknown: FUnknown and IAudioStreamAccessor; the count is the
    // ZuObject count.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;

    // IAudioStreamAccessor
    bool reservedQuery4() override;
    void reservedHook5() override;
    void reservedHook6() override;
    void reservedHook7() override;
    std::int32_t reservedConstant8() override;
    float sampleRate() override;
    bool setSampleRate(float rate) override;
    std::int32_t settingA() override;
    bool setSettingA(std::int32_t value) override;
    std::int32_t settingC() override;
    bool setSettingC(std::int32_t value) override;
    std::int32_t settingB() override;
    bool setSettingB(std::int32_t value) override;
    // Stored and answered; read takes its channels from the stream.
    std::int32_t channelCount() override;
    bool setChannelCount(std::int32_t channels) override;
    std::int32_t reservedConstant19() override;
    bool reservedQuery20() override;
    std::int32_t reservedConstant21() override;
    void reservedHook22() override;
    float reservedConstant23() override;
    void reservedHook24() override;
    // Audio thread: see ZuMox3ComponentAudioStream::render.
    std::int32_t read(std::int32_t frames, float* buffer) override;
    std::int32_t reservedConstant26() override;
    std::int32_t reservedPassThrough27(std::int32_t value) override;
    std::int32_t reservedConstant28() override;
    bool reservedQuery29() override;

    ZuMox3ComponentAudioStream* stream() const { return m_stream; }

private:
    ~ZuMox3ComponentAudioStreamAccessor() override;

    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

    ZuAudioBuffer* m_input;
    ZuAudioBuffer* m_output;
    float m_sampleRate = kDefaultSampleRate;
    std::int32_t m_channelCount = kDefaultChannels;
    std::int32_t m_settingA = kDefaultSettingA;
    std::int32_t m_settingB = kDefaultSettingB;
    std::int32_t m_settingC = kDefaultSettingC;
    ZuMox3ComponentAudioStream* m_stream;
};
