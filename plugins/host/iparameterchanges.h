#pragma once

#include "plugins/host/iparamvaluequeue.h"

namespace Tarvik {
namespace Mox {

// The parameter changes of a block: one queue per changed parameter.
class IParameterChanges : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IParameterChanges;

    // 4
    virtual std::int32_t queueCount() = 0;
    // 5: the queue at the index, or null outside the list.
    virtual IParamValueQueue* queueAt(std::int32_t index) = 0;
    // 6: the queue of the parameter, added when there is none; index is its
    // position.
    virtual IParamValueQueue* addQueue(const ParamID& id, std::int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};

} // namespace Mox
} // namespace Tarvik
