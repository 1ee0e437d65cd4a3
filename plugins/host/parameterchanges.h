#pragma once

#include "plugins/host/iparameterchanges.h"
#include "plugins/host/zumoxunknown.h"

#include <cstdint>
#include <vector>

namespace Tarvik {
namespace Mox {

class ParameterValueQueue;

// The parameter changes of a block: one queue per changed parameter. Queues
// beyond the used count stay for reuse, so a block that changes no more
// parameters than there are queues allocates nothing.
class ParameterChanges final : public ZuMoxUnknown<IParameterChanges>
{
public:
    // One reference; room for queues parameters.
    explicit ParameterChanges(std::int32_t queues);

    // IParameterChanges.
    std::int32_t queueCount() override;
    IParamValueQueue* queueAt(std::int32_t index) override;
    IParamValueQueue* addQueue(const ParamID& id, std::int32_t& index) override;

    // Grows or shrinks the list to n queues; the used count is cut to n.
    void setMaxParameters(std::int32_t n);
    // No queue in use.
    void clearQueue();
    // All queues, used or spare.
    std::int32_t queueCapacity() const { return static_cast<std::int32_t>(m_queues.size()); }

private:
    ~ParameterChanges();

    std::vector<ParameterValueQueue*> m_queues;
    std::int32_t m_usedCount = 0;
};

} // namespace Mox
} // namespace Tarvik
