#pragma once

#include <QObject>
#include <QString>

class IZuHostProject;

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
    virtual void refreshHostMirror() = 0;
    virtual void releaseHostProject(IZuHostProject* project) = 0;

protected:
    ~IZuProjectInfo() = default;
};

Q_DECLARE_INTERFACE(IZuProjectInfo, "com.tarvik.orvanta.IZuProjectInfo")
