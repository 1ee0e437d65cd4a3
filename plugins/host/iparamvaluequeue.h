#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {
namespace Mox {

// A plug-in parameter's id.
using ParamID = std::uint32_t;
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// The changes of one parameter within a block, ordered by sample offset.
class IParamValueQueue : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IParamValueQueue;

    // 4
    virtual ParamID parameterId() = 0;
    // 5
    virtual std::int32_t pointCount() = 0;
    // 6: kResultOk with the point's values, kResultFalse outside the queue.
    virtual tresult pointAt(std::int32_t index, std::int32_t& sampleOffset, double& value) = 0;
    // 7: adds or replaces the point at the offset; index is its position.
    virtual tresult addPoint(std::int32_t sampleOffset, double value, std::int32_t& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

} // namespace Mox
} // namespace Tarvik
