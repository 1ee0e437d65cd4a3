/*
 * Logs and answers the calls a module makes on a project's media pool. Clips come in two steps:
 * createClip makes one and only counts it, and addClip later puts it in the pool's list. The pool
 * holds one reference for each listed clip until its own end.
 */
#include "simhost/simmediapool.h"

#include "host/hostapi/ihostpath.h"
#include "simhost/simclip.h"
#include "simhost/simpath.h"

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

SimMediaPool::~SimMediaPool()
{
    for (SimClip* clip : qAsConst(m_clips))
        clip->release();
}

Tarvik::tresult SimMediaPool::createObject(const Tarvik::TUID& iid, void** obj)
{
    logCall(QStringLiteral("IHostMediaPool"), QStringLiteral("createObject"), idName(iid));
    if (!obj)
        return Tarvik::kInvalidArgument;
    *obj = nullptr;
    // The result is null by now and stays so for other ids, which the return below turns into
    // kNoInterface. The casts matter because the caller gets a bare void pointer and reads it as
    // that interface.
    if (iid == Tarvik::IHostAudioFileImporter::iid)
        *obj = static_cast<Tarvik::IHostAudioFileImporter*>(new SimImporter(log()));
    else if (iid == Tarvik::IHostPath::iid)
        *obj = static_cast<Tarvik::IHostPath*>(new SimPath(log(), QString(), m_refused));
    return *obj ? Tarvik::kResultOk : Tarvik::kNoInterface;
}

Tarvik::FUnknown* SimMediaPool::createClip()
{
    logCall(QStringLiteral("IHostMediaPool"), QStringLiteral("createClip"));
    return (new SimClip(log(), QStringLiteral("clip %1").arg(++m_made)))->unknown();
}

Tarvik::tresult SimMediaPool::addClip(Tarvik::FUnknown* clip)
{
    auto* own = dynamic_cast<SimClip*>(clip);
    logCall(QStringLiteral("IHostMediaPool"), QStringLiteral("addClip"), own ? own->objectName() : QStringLiteral("foreign"));
    if (!own)
        return Tarvik::kInvalidArgument;
    // Adding a listed clip again succeeds but takes no second reference, as the destructor
    // releases each entry once.
    if (!m_clips.contains(own)) {
        own->addRef();
        m_clips.append(own);
        own->renewImage();
    }
    return Tarvik::kResultOk;
}

} // namespace SimHost
