#pragma once

#include "host/hostapi/ihostmediapool.h"
#include "simhost/simobject.h"

#include <QString>

namespace SimHost {

// A project's media pool: its folder.
class SimMediaPool : public SimObject, public Tarvik::IHostMediaPool
{
public:
    explicit SimMediaPool(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // Sets the path object to the folder; fails without a folder.
    Tarvik::tresult folderPath(Tarvik::IHostPath* path) override;

    void setFolder(const QString& folder) { m_folder = folder; }

private:
    ~SimMediaPool() override = default;

    QString m_folder;
};

} // namespace SimHost
