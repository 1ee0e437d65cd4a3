#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

#include <QString>

class IZuDeviceListener;
class IZuHostTrack;
class IZuHostValue;

namespace Tarvik {
class IHostValue;
}

// A mirrored channel of the host's mixer (or a slot or send below one).
class IZuDevice : public Tarvik::FUnknown
{
public:
    static constexpr Tarvik::TUID iid = Tarvik::Iid::IZuDevice;

    virtual IZuDevice* parentDevice() = 0;
    // For kInsertSlots the number of insert slots; 0 otherwise.
    virtual int subDeviceCount(int kind) = 0;
    // Whether the other device's channel is fed by this one's (host's answer).
    virtual bool linkedInto(IZuDevice* other) = 0;
    // Whether this device's channel feeds the other's.
    virtual bool linksTo(IZuDevice* other) = 0;
    virtual Tarvik::IHostValue* hostNode() = 0;
    virtual bool isRecordEnabled() = 0;
    virtual bool isBypassed() = 0;
    virtual IZuHostTrack* hostTrack() = 0;
    // Announces 107 and lets go of the linked track; nothing without one.
    virtual void releaseHostTrack() = 0;
    // Null and known listeners are ignored.
    virtual void addDeviceListener(IZuDeviceListener* listener) = 0;
    virtual void removeDeviceListener(IZuDeviceListener* listener) = 0;
    virtual IZuHostValue* hostValue(const QString& name) = 0;
    virtual IZuHostValue* findHostValue(const QString& name) = 0;
    virtual void reservedDeviceOperation() = 0;

    static constexpr int kInsertSlots = 500;

protected:
    ~IZuDevice() = default;
};
