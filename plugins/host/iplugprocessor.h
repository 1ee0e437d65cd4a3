#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "plugins/host/plugprocessdata.h"
#include "plugins/host/plugprocesssetup.h"

namespace Tarvik {
namespace Mox {

// The audio processing of a plug-in's component.
class IPlugProcessor : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IPlugProcessor;

    // 4 to 7: not called.
    virtual tresult reserved1() = 0;
    virtual tresult reserved2() = 0;
    virtual tresult reserved3() = 0;
    virtual tresult reserved4() = 0;
    // 8: block size and sample rate, before processing is switched on.
    virtual tresult prepareProcessing(PlugProcessSetup* setup) = 0;
    // 9
    virtual tresult setProcessingActive(bool active) = 0;
    // 10: kResultOk when the outputs hold the block. Audio thread.
    virtual tresult process(PlugProcessData* data) = 0;
    // 11: not called.
    virtual tresult reserved5() = 0;

protected:
    ~IPlugProcessor() = default;
};

} // namespace Mox
} // namespace Tarvik
