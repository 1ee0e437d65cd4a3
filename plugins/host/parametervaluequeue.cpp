/*
 * Holds one parameter's points in a vector sorted by sample offset, without duplicate offsets.
 * addPoint keeps that order by a linear search, and reset turns the queue over to another
 * parameter.
 */
#include "plugins/host/parametervaluequeue.h"

namespace Tarvik {
namespace Mox {

ParameterValueQueue::ParameterValueQueue(ParamID id)
    : m_id(id)
{
    m_points.reserve(kReservedPoints);
}

ParamID ParameterValueQueue::parameterId()
{
    return m_id;
}

std::int32_t ParameterValueQueue::pointCount()
{
    return static_cast<std::int32_t>(m_points.size());
}

tresult ParameterValueQueue::pointAt(std::int32_t index, std::int32_t& sampleOffset, double& value)
{
    if (index < 0 || index >= pointCount())
        return kResultFalse;
    const Point& point = m_points[static_cast<std::size_t>(index)];
    sampleOffset = point.sampleOffset;
    value = point.value;
    return kResultOk;
}

tresult ParameterValueQueue::addPoint(std::int32_t sampleOffset, double value, std::int32_t& index)
{
    std::size_t i = 0;
    for (; i < m_points.size(); ++i) {
        if (m_points[i].sampleOffset == sampleOffset) {
            m_points[i].value = value;
            index = static_cast<std::int32_t>(i);
            return kResultOk;
        }
        // With points at 0 and 64, adding 32 stops at 64 and goes in at index 1. An offset beyond
        // the last runs off the loop and is appended.
        if (m_points[i].sampleOffset > sampleOffset)
            break;
    }
    // Later points move up by one, so indexes handed out for them earlier no longer match.
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(i), Point{value, sampleOffset});
    index = static_cast<std::int32_t>(i);
    return kResultOk;
}

void ParameterValueQueue::reset(ParamID id)
{
    m_id = id;
    // Clearing keeps the vector's capacity, so refilling within it allocates nothing.
    m_points.clear();
}

} // namespace Mox
} // namespace Tarvik
