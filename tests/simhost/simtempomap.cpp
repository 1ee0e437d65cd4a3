/*
 * Converts seconds to musical positions at one constant tempo and logs the requests. The position
 * given to tempoAt is only logged, since the tempo is the same everywhere.
 */
#include "simhost/simtempomap.h"

namespace SimHost {

namespace {

const QString kTempoInterface = QStringLiteral("IHostTempoMap");
constexpr double kSecondsPerMinute = 60.0;

} // namespace

SimTempoMap::SimTempoMap(SimLog* log, double beatsPerMinute)
    : SimObject(log, QStringLiteral("tempo")), m_tempo(beatsPerMinute)
{
    answer(Tarvik::FUnknown::iid, static_cast<Tarvik::IHostTempoMap*>(this));
}

Tarvik::tresult SimTempoMap::reserved4()
{
    return reservedSlot(kTempoInterface, 4);
}

double SimTempoMap::tempoAt(double position)
{
    logCall(kTempoInterface, QStringLiteral("tempoAt"), QString::number(position));
    return m_tempo;
}

double SimTempoMap::positionOf(double seconds)
{
    logCall(kTempoInterface, QStringLiteral("positionOf"), QString::number(seconds));
    // At 120 beats per minute, 3 seconds give 3 * 120 / 60 = 6 quarter notes.
    return seconds * m_tempo / kSecondsPerMinute;
}

} // namespace SimHost
