#pragma once

#include "framework/zuobject.h"

#include <QString>

class ZuAudioMixer;
class ZuAudioSoloServer;
class ZuAudioSys;
class ZuBaseModules;
class ZuMox3HostAccess;
class ZuMox3UpdateHandler;
class ZuPerformanceDisplayer;
class ZuQAppObject;
class ZuTransport;

// One per plug-in instance inside a host: brings up the process-wide
// services of in-host mode. A service that already exists (made for an
// earlier instance still alive) is shared, so each object holds exactly one
// reference to each service and releases exactly that one.
class ZuPluginObject : public ZuObject
{
public:
    // The name becomes the application's setting ("Mox3HostName").
    explicit ZuPluginObject(const QString& name);
    // Releases the services; the Qt application goes last, after every
    // service that may own Qt objects.
    ~ZuPluginObject() override;

    // Plug-in objects alive in the process.
    static int liveCount();

private:
    ZuQAppObject* m_application = nullptr;
    ZuPerformanceDisplayer* m_performance = nullptr;
    ZuTransport* m_transport = nullptr;
    ZuAudioSys* m_audio = nullptr;
    ZuMox3UpdateHandler* m_updateHandler = nullptr;
    ZuMox3HostAccess* m_hostAccess = nullptr;
    ZuAudioSoloServer* m_soloServer = nullptr;
    ZuAudioMixer* m_mixer = nullptr;
    ZuBaseModules* m_baseModules = nullptr;
};
