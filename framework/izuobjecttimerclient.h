#pragma once

// Receiver of object timer expiries.
class IZuObjectTimerClient
{
public:
    // A timer with this key has elapsed.
    virtual void timerShot(int key) = 0;

protected:
    ~IZuObjectTimerClient() = default;
};
