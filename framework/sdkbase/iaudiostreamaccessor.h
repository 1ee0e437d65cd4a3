#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

// A reader of an audio stream: settings the host stores and reads back,
// and read, which renders frames into the host's interleaved float buffer.
// The slots without a name are the host's business; the module answers
// them with constants.
class IAudioStreamAccessor : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IAudioStreamAccessor;

    virtual bool reservedQuery4() = 0; // 4
    virtual void reservedHook5() = 0; // 5
    virtual void reservedHook6() = 0; // 6
    virtual void reservedHook7() = 0; // 7
    virtual std::int32_t reservedConstant8() = 0; // 8
    // 9, 10
    virtual float sampleRate() = 0;
    virtual bool setSampleRate(float rate) = 0;
    // 11 to 16: three settings, stored and answered.
    virtual std::int32_t settingA() = 0;
    virtual bool setSettingA(std::int32_t value) = 0;
    virtual std::int32_t settingC() = 0;
    virtual bool setSettingC(std::int32_t value) = 0;
    virtual std::int32_t settingB() = 0;
    virtual bool setSettingB(std::int32_t value) = 0;
    // 17, 18
    virtual std::int32_t channelCount() = 0;
    virtual bool setChannelCount(std::int32_t channels) = 0;
    virtual std::int32_t reservedConstant19() = 0; // 19
    virtual bool reservedQuery20() = 0; // 20
    virtual std::int32_t reservedConstant21() = 0; // 21
    virtual void reservedHook22() = 0; // 22
    virtual float reservedConstant23() = 0; // 23
    virtual void reservedHook24() = 0; // 24
    // 25: renders frames into buffer, interleaved; answers the frames read
    // or kReadFailed with nothing written.
    virtual std::int32_t read(std::int32_t frames, float* buffer) = 0;
    virtual std::int32_t reservedConstant26() = 0; // 26
    virtual std::int32_t reservedPassThrough27(std::int32_t value) = 0; // 27
    virtual std::int32_t reservedConstant28() = 0; // 28
    virtual bool reservedQuery29() = 0; // 29

    static constexpr std::int32_t kReadFailed = static_cast<std::int32_t>(0x80000000u);

protected:
    ~IAudioStreamAccessor() = default;
};

} // namespace Tarvik
