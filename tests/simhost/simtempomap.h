#pragma once

#include "host/hostapi/ihosttempomap.h"
#include "simhost/simobject.h"

namespace SimHost {

// A project's tempo map with one tempo: a musical position is in quarter
// notes, seconds x tempo / 60.
class SimTempoMap : public SimObject, public Tarvik::IHostTempoMap
{
public:
    SimTempoMap(SimLog* log, double beatsPerMinute);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override;
    double tempoAt(double position) override;
    double positionOf(double seconds) override;

private:
    ~SimTempoMap() override = default;

    double m_tempo;
};

} // namespace SimHost
