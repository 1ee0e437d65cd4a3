#pragma once

#include "host/hostapi/ihosttermination.h"
#include "simhost/simobject.h"

namespace SimHost {

// Told when a plug-in instance ends; the calls are only logged.
class SimTermination : public SimObject, public Tarvik::IHostTermination
{
public:
    explicit SimTermination(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override;
    Tarvik::tresult instanceTerminating(Tarvik::FUnknown* object) override;

private:
    ~SimTermination() override = default;
};

} // namespace SimHost
