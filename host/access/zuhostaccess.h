#pragma once

#include "framework/zuobject.h"

#include <QList>
#include <QString>

class IZuDevice;
class IZuHostDeviceListener;
class IZuHostProject;
class IZuHostProjectListener;
class ZuHostMediaProjectAdapter;
class ZuHostProjectAdapter;

namespace Tarvik {
class IHostServices;
}

// Host-independent root of the access to the host's project: the project
// listeners, the connection to the host and the adapters. A host-specific
// root supplies what depends on the host.
class ZuHostAccess : public ZuObject
{
public:
    ZuHostAccess(const QString& name, ZuObject* owner);
    // Drops the listener list without telling its members.
    ~ZuHostAccess() override;

    // Device listeners; the base keeps none.
    virtual void addDeviceListener(IZuHostDeviceListener* listener);
    virtual void removeDeviceListener(IZuHostDeviceListener* listener);

    // Project listeners: no duplicates, no null, no references held.
    virtual void addProjectListener(IZuHostProjectListener* listener);
    virtual void removeProjectListener(IZuHostProjectListener* listener);

    // The host's active project, or null.
    virtual IZuHostProject* activeProject() = 0;
    // The host's devices; the base has none.
    virtual QList<IZuDevice*> hostDevices();

    // New adapters, owned by the caller (null when the host has no project).
    virtual ZuHostMediaProjectAdapter* createMediaProjectAdapter() = 0;
    virtual ZuHostProjectAdapter* createProjectAdapter() = 0;
    // Opens a project in the host; false when it could not.
    virtual bool openProject(const QString& path, const QString& name) = 0;

    // Connects to and disconnects from the host's services; the base does nothing.
    virtual void connectHost(Tarvik::IHostServices* services);
    virtual void disconnectHost();

    // A copy of the project listeners, safe to walk while they change.
    QList<IZuHostProjectListener*> projectListeners() const { return m_projectListeners; }

private:
    QList<IZuHostProjectListener*> m_projectListeners;
};
