#pragma once

class IZuDevice;

// Told of every change message of a device.
class IZuDeviceListener
{
public:
    virtual void deviceChanged(IZuDevice* device, int message) = 0;

protected:
    ~IZuDeviceListener() = default;
};
