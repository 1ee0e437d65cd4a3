#pragma once

// The audio system's side of a driver device: told when the device is about
// to switch drivers and when it has switched.
class IAudioClient
{
public:
    virtual ~IAudioClient() = default;

    virtual void driverAboutToChange() = 0;
    virtual void driverChanged() = 0;
};
