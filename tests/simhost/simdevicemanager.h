#pragma once

#include "host/hostapi/ihostdevicemanager.h"
#include "simhost/simobject.h"

#include <QVector>

namespace SimHost {

// The host's devices service: dependents (not held) told of device changes.
class SimDeviceManager : public SimObject, public Tarvik::IHostDeviceManager
{
public:
    explicit SimDeviceManager(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult addDependent(Tarvik::IDeviceDependent* dependent) override;
    Tarvik::tresult removeDependent(Tarvik::IDeviceDependent* dependent) override;

    // Tells every dependent still registered, over a copy of the list.
    void changed(std::int32_t message = 0) { changed(nullptr, message); }
    void changed(Tarvik::FUnknown* device, std::int32_t message);
    int dependentCount() const { return m_dependents.size(); }

private:
    ~SimDeviceManager() override = default;

    QVector<Tarvik::IDeviceDependent*> m_dependents;
};

} // namespace SimHost
