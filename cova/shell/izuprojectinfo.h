#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// What the project views ask the process object about how a cloud project
// relates to the application's own project.
class IZuProjectInfo
{
public:
    // The name for a new cloud project; empty when the user gave none.
    virtual QString cloudProjectName() = 0;
    // Whether the cloud project document at the path may be opened now.
    virtual bool prepareCloudConnection(const QString& path) = 0;
    // Whether the process object works inside a host.
    virtual bool isHostMode() = 0;
    // Re-reads the host's project before a synchronisation.
    virtual void refreshHostMirror() = 0;
    // The cloud project was deleted: a host project linked to it lets go.
    virtual void releaseHostProject(quint64 cloudProjectId) = 0;

protected:
    ~IZuProjectInfo() = default;
};

Q_DECLARE_INTERFACE(IZuProjectInfo, "com.tarvik.orvanta.IZuProjectInfo")
