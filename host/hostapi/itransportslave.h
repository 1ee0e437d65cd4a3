#pragma once

namespace Tarvik {

// A follower of the host's transport; no reference counting. The host
// calls it on its GUI thread.
class ITransportSlave
{
public:
    virtual void transportStarted() = 0;
    virtual void transportStopped() = 0;
    virtual void transportLocated(double seconds) = 0;
    // Called by the host at the follower's idle interval.
    virtual void transportIdle() = 0;
    virtual void reservedSlaveOperation() = 0;
    // The interval in seconds at which the host calls transportIdle.
    virtual double idleInterval() = 0;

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
