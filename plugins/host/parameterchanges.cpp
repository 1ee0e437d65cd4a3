/*
 * Keeps a pool of queues: the first m_usedCount belong to the current block, the rest are spares.
 * addQueue takes a spare before it allocates, and setMaxParameters sizes the pool, dropping its
 * reference to each queue it removes.
 */
#include "plugins/host/parameterchanges.h"

#include "plugins/host/parametervaluequeue.h"

namespace Tarvik {
namespace Mox {

ParameterChanges::ParameterChanges(std::int32_t queues)
{
    setMaxParameters(queues);
}

ParameterChanges::~ParameterChanges()
{
    setMaxParameters(0);
}

std::int32_t ParameterChanges::queueCount()
{
    return m_usedCount;
}

IParamValueQueue* ParameterChanges::queueAt(std::int32_t index)
{
    if (index < 0 || index >= m_usedCount)
        return nullptr;
    return m_queues[static_cast<std::size_t>(index)];
}

IParamValueQueue* ParameterChanges::addQueue(const ParamID& id, std::int32_t& index)
{
    for (std::int32_t i = 0; i < m_usedCount; ++i) {
        if (m_queues[static_cast<std::size_t>(i)]->parameterId() == id) {
            index = i;
            return m_queues[static_cast<std::size_t>(i)];
        }
    }
    // A spare may hold an old id and points until reset clears them. With 4 queues and 2 used,
    // slot 2 is reused; with all 4 used, the new queue lands in slot 4, so the index is the old
    // count either way.
    if (m_usedCount < queueCapacity())
        m_queues[static_cast<std::size_t>(m_usedCount)]->reset(id);
    else
        m_queues.push_back(new ParameterValueQueue(id));
    index = m_usedCount++;
    return m_queues[static_cast<std::size_t>(index)];
}

void ParameterChanges::setMaxParameters(std::int32_t n)
{
    if (n < 0)
        return;
    m_queues.reserve(static_cast<std::size_t>(n));
    while (queueCapacity() < n)
        m_queues.push_back(new ParameterValueQueue(kNoParamId));
    while (queueCapacity() > n) {
        m_queues.back()->release();
        m_queues.pop_back();
    }
    if (m_usedCount > n)
        m_usedCount = n;
}

void ParameterChanges::clearQueue()
{
    // Old points stay in the queues until addQueue resets them.
    m_usedCount = 0;
}

} // namespace Mox
} // namespace Tarvik
