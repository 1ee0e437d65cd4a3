#pragma once

#include "framework/zuobject.h"

#include <cstdint>

namespace Tarvik {
class IHostServices;
class IHostTransport;
}

// Mirror of the host's transport; it keeps the recording session number
// that the host access hands between project mirrors.
class ZuMox3HostTransportDevice : public ZuObject
{
public:
    ZuMox3HostTransportDevice(ZuObject* owner, Tarvik::IHostTransport* transport,
                              Tarvik::IHostServices* services, std::uint64_t recordingSessionNumber);

    void setRecordingSessionNumber(std::uint64_t number) { m_recordingSessionNumber = number; }
    std::uint64_t recordingSessionNumber() const { return m_recordingSessionNumber; }

private:
    std::uint64_t m_recordingSessionNumber = 0;
};
