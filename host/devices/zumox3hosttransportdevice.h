#pragma once

#include "framework/zufunknownobject.h"
#include "framework/zusingleton.h"
#include "host/hostapi/itransportslave.h"
#include "host/devices/izumox3hosttransportdevice.h"

namespace Tarvik {
class IHostServices;
class IHostTransport;
}

// Follows the host's recording as a transport slave: each start and end
// of a recording is a change message (10, 11), and each start counts one
// more recording session, from the number the host project stored.
class ZuMox3HostTransportDevice : public ZuSingleton<ZuMox3HostTransportDevice, ZuFUnknownObject>,
                                  public ZuSdkCounted<IZuMox3HostTransportDevice>,
                                  public Tarvik::ITransportSlave
{
public:
    // transportSource answers the host transport, contextSource the host
    // services; registers as the host's transport slave.
    ZuMox3HostTransportDevice(ZuObject* owner, Tarvik::FUnknown* transportSource, Tarvik::FUnknown* contextSource,
                              std::int32_t recordingSessionNumber);
    ~ZuMox3HostTransportDevice() override;

    using ZuObject::release;
    using ZuObject::retain;

    // FUnknown, IDependent and IZuMox3HostTransportDevice.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;

    // IZuMox3HostTransportDevice
    bool isRecording() override { return m_recording != 0; }
    std::int32_t recordingSessionNumber() override { return m_recordingSessionNumber; }
    double hostPosition() override;
    bool hostRecordState() override;
    bool hostTransportFlag() override;

    // ITransportSlave, called by the host on its GUI thread.
    void transportStarted() override {}
    // Ends a recording under way.
    void transportStopped() override;
    void transportLocated(double) override {}
    // Follows the host's record state.
    void transportIdle() override;
    void reservedSlaveOperation() override {}
    double idleInterval() override { return kIdleIntervalSeconds; }

    virtual void setRecordingSessionNumber(std::int32_t number) { m_recordingSessionNumber = number; }

    Tarvik::ITransportSlave* slave() { return this; }

    static constexpr double kIdleIntervalSeconds = 0.02;
    static constexpr std::int32_t kRecordingStarted = 10;
    static constexpr std::int32_t kRecordingEnded = 11;

protected:
    std::int32_t sdkAddRef() override { return ZuFUnknownObject::sdkAddRef(); }
    std::int32_t sdkRelease() override { return ZuFUnknownObject::sdkRelease(); }

private:
    void startRecording();
    void endRecording();
    // Adds or removes the slave through the transport's state interface.
    void follow(bool on);

    Tarvik::IHostTransport* m_hostTransport = nullptr;
    Tarvik::IHostServices* m_context = nullptr;
    std::int32_t m_recordingSessionNumber = 0;
    char m_recording = 0;
};
