#pragma once

class IZuDevice;

// Told when the device server adds, drops or renames a device.
class IZuHostDeviceListener
{
public:
    virtual void hostDeviceAdded(IZuDevice* device) = 0;
    // Before the device is released.
    virtual void hostDeviceRemoved(IZuDevice* device) = 0;
    virtual void hostDeviceRenamed(IZuDevice* device) = 0;

protected:
    ~IZuHostDeviceListener() = default;
};
