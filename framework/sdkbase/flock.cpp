/*
 * Forwards the lock calls to a recursive mutex, so each successful lock needs its own unlock.
 */
#include "framework/sdkbase/flock.h"

namespace Tarvik {

void FLock::lock()
{
    m_mutex.lock();
}

void FLock::unlock()
{
    m_mutex.unlock();
}

bool FLock::tryLock()
{
    return m_mutex.try_lock();
}

} // namespace Tarvik
