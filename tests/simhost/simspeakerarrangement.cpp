/*
 * Keeps a list of arrangement bitmasks that a caller replaces through setArrangement and reads
 * back by count and index, each call being logged.
 */
#include "simhost/simspeakerarrangement.h"

namespace SimHost {

namespace {

const QString kArrangementInterface = QStringLiteral("IHostSpeakerArrangement");

} // namespace

SimSpeakerArrangement::SimSpeakerArrangement(SimLog* log)
    : SimObject(log, QStringLiteral("arrangement"))
{
    answer(Tarvik::IHostSpeakerArrangement::iid, static_cast<Tarvik::IHostSpeakerArrangement*>(this));
}

Tarvik::tresult SimSpeakerArrangement::setArrangement(std::uint64_t arrangement)
{
    logCall(kArrangementInterface, QStringLiteral("setArrangement"), QString::number(arrangement, 16));
    // After setting 0x3 the log shows "3", countEntries gives 1 and entry(0) gives 3, whatever was
    // filled in before.
    m_entries = {arrangement};
    return Tarvik::kResultOk;
}

std::int32_t SimSpeakerArrangement::countEntries()
{
    logCall(kArrangementInterface, QStringLiteral("countEntries"));
    return m_entries.size();
}

std::uint64_t SimSpeakerArrangement::entry(std::int32_t index)
{
    logCall(kArrangementInterface, QStringLiteral("entry"), QString::number(index));
    // An index out of range gives 0, which a stored entry may also be; countEntries tells the two
    // apart.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index) : 0;
}

} // namespace SimHost
