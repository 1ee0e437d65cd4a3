#pragma once

#include "framework/sdkbase/ilock.h"

namespace Tarvik {

// Holds an ILock for one scope.
class FGuard
{
public:
    explicit FGuard(ILock& lock) : m_lock(lock) { m_lock.lock(); }
    ~FGuard() { m_lock.unlock(); }
    FGuard(const FGuard&) = delete;
    FGuard& operator=(const FGuard&) = delete;

private:
    ILock& m_lock;
};

} // namespace Tarvik
