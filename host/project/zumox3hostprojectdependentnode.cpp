/*
 * Lets a host project node act as the receiver of the host's change messages: interface queries,
 * reference counts and outgoing notices go through its one IDependent base and its ZuObject count.
 */
#include "host/project/zumox3hostprojectdependentnode.h"

#include "framework/zufunknownobject.h"
#include "framework/zumox3updatehandler.h"

ZuMox3HostProjectDependentNode::ZuMox3HostProjectDependentNode(const QString& name, ZuObject* owner,
                                                               Tarvik::FUnknown* hostObject)
    : ZuMox3HostProjectNode(name, owner, hostObject)
{
}

void ZuMox3HostProjectDependentNode::notifyDependents(std::int32_t message)
{
    if (ZuMox3UpdateHandler* handler = ZuMox3UpdateHandler::instance())
        handler->notifyDependents(static_cast<Tarvik::IDependent*>(this), message);
}

Tarvik::tresult ZuMox3HostProjectDependentNode::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    return ZuFUnknownObject::queryDependent(this, iid, obj);
}

void ZuMox3HostProjectDependentNode::notifyChange(Tarvik::FUnknown*, std::int32_t) {}

std::int32_t ZuMox3HostProjectDependentNode::sdkAddRef()
{
    return ZuObject::retain();
}

std::int32_t ZuMox3HostProjectDependentNode::sdkRelease()
{
    // Read first: the release may drop the last reference and delete this node, so no member may
    // be touched afterwards.
    const std::int32_t count = referenceCount();
    ZuObject::release();
    return count;
}
