#pragma once

#include "framework/sdkbase/ihostservices.h"
#include "framework/sdkbase/iupdatehandler.h"

// Small helpers for the counted interfaces of the host.

// A host service (or new host object) by interface, with one reference, or null.
template <typename Interface>
Interface* hostService(Tarvik::IHostServices* services)
{
    void* object = nullptr;
    if (!services || services->getService(Interface::iid, &object) != Tarvik::kResultOk)
        return nullptr;
    return static_cast<Interface*>(object);
}

// The object's interface, with one reference, or null.
template <typename Interface>
Interface* queryHost(Tarvik::FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(Interface::iid, &answer) != Tarvik::kResultOk)
        return nullptr;
    return static_cast<Interface*>(answer);
}

// Releases the pointer's reference and clears it.
template <typename Interface>
void releaseInterface(Interface*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

// Registers (follow) or removes the dependent of the host object with the
// host's update handler; nothing without one.
inline void followHostObject(Tarvik::IHostServices* services, Tarvik::FUnknown* object,
                             Tarvik::IDependent* dependent, bool follow)
{
    auto* handler = hostService<Tarvik::IUpdateHandler>(services);
    if (!handler)
        return;
    if (follow)
        handler->registerDependent(object, dependent);
    else
        handler->unregisterDependent(object, dependent);
    handler->release();
}

// A new host object made by id (the ids that name no interface of their
// own), with one reference, or null.
inline Tarvik::FUnknown* hostObject(Tarvik::IHostServices* services, const Tarvik::TUID& iid)
{
    void* object = nullptr;
    if (!services || services->getService(iid, &object) != Tarvik::kResultOk)
        return nullptr;
    return static_cast<Tarvik::FUnknown*>(object);
}

// Asks the owner's channel interface (Channels) to remove the channel of
// the host node; false without the interface or when the host refuses.
template <typename Channels>
bool removeHostChannel(Tarvik::FUnknown* owner, Tarvik::FUnknown* hostNode)
{
    auto* channels = queryHost<Channels>(owner);
    if (!channels)
        return false;
    const bool removed = channels->removeChannel(hostNode) == Tarvik::kResultOk;
    channels->release();
    return removed;
}
