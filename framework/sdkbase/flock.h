#pragma once

#include "framework/sdkbase/ilock.h"

#include <mutex>

namespace Tarvik {

// The SDK lock; the owning thread may take it again.
class FLock : public ILock
{
public:
    FLock() = default;
    ~FLock() override = default;
    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock() override;
    void unlock() override;
    bool tryLock() override;

private:
    std::recursive_mutex m_mutex;
};

} // namespace Tarvik
