#pragma once

#include "plugins/host/iparamvaluequeue.h"
#include "plugins/host/zumoxunknown.h"

#include <cstdint>
#include <vector>

namespace Tarvik {
namespace Mox {

// The points of one parameter within a block, ordered by sample offset.
// Filled on one thread, read on another after a hand-over under a lock.
class ParameterValueQueue final : public ZuMoxUnknown<IParamValueQueue>
{
public:
    static constexpr int kReservedPoints = 5;

    // One reference; room for kReservedPoints points.
    explicit ParameterValueQueue(ParamID id);

    // IParamValueQueue. addPoint replaces the value of a point at the same
    // offset, inserts before the first later one, or appends; allocates only
    // beyond the room it has.
    ParamID parameterId() override;
    std::int32_t pointCount() override;
    tresult pointAt(std::int32_t index, std::int32_t& sampleOffset, double& value) override;
    tresult addPoint(std::int32_t sampleOffset, double value, std::int32_t& index) override;

    // Reuse: another parameter, no points.
    void reset(ParamID id);

private:
    struct Point
    {
        double value;
        std::int32_t sampleOffset;
    };

    ~ParameterValueQueue() = default;

    ParamID m_id = kNoParamId;
    std::vector<Point> m_points;
};

} // namespace Mox
} // namespace Tarvik
