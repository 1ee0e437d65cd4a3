#pragma once

namespace Tarvik {

// A lock of the SDK.
class ILock
{
public:
    virtual ~ILock() = default;

    // Waits for and takes the lock.
    virtual void lock() = 0;
    // Gives the lock back.
    virtual void unlock() = 0;
    // Takes the lock when it is free; answers whether it was taken.
    virtual bool tryLock() = 0;
};

} // namespace Tarvik
