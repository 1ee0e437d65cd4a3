#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

// The host transport device as other objects ask it: the recording state
// it follows and the host's own readings.
class IZuMox3HostTransportDevice : public Tarvik::FUnknown
{
public:
    static constexpr Tarvik::TUID iid = Tarvik::Iid::IZuMox3HostTransportDevice;

    virtual bool isRecording() = 0;
    virtual std::int32_t recordingSessionNumber() = 0;
    // Seconds; -1 without a host transport.
    virtual double hostPosition() = 0;
    // False without a host transport.
    virtual bool hostRecordState() = 0;
    virtual bool hostTransportFlag() = 0;

protected:
    ~IZuMox3HostTransportDevice() = default;
};
