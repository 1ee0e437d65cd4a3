#include "simhost/simmediapool.h"

#include "host/hostapi/ihostpath.h"

namespace SimHost {

SimMediaPool::SimMediaPool(SimLog* log)
    : SimObject(log, QStringLiteral("media pool"))
{
    answer(Tarvik::IHostMediaPool::iid, static_cast<Tarvik::IHostMediaPool*>(this));
}

Tarvik::tresult SimMediaPool::folderPath(Tarvik::IHostPath* path)
{
    logCall(QStringLiteral("IHostMediaPool"), QStringLiteral("folderPath"));
    if (!path || m_folder.isEmpty())
        return Tarvik::kResultFalse;
    return path->setPath(reinterpret_cast<const char16_t*>(m_folder.utf16()), 0);
}

} // namespace SimHost
