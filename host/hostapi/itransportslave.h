#pragma once

namespace Tarvik {

// A follower of the host's transport; no reference counting.
class ITransportSlave
{
public:
    virtual void transportStarted() = 0;
    virtual void transportStopped() = 0;
    virtual void transportLocated(double seconds) = 0;
    virtual void recordingStarted() = 0;
    virtual void recordingStopped() = 0;
    // The interval in seconds at which the host calls the follower.
    virtual double callInterval() = 0;

protected:
    ~ITransportSlave() = default;
};

// A display of the host's transport; no reference counting.
class ITransportDisplay
{
public:
    virtual void displayPosition(double seconds) = 0;

protected:
    ~ITransportDisplay() = default;
};

} // namespace Tarvik
