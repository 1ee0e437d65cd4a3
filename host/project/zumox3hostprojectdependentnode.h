#pragma once

#include "framework/sdkbase/idependent.h"
#include "framework/zusdkcounted.h"
#include "host/project/zumox3hostprojectnode.h"

// A host project node that follows changes of host objects: its dependent
// interface is registered with the host's update handler. The SDK count
// operations forward to the node's own count.
class ZuMox3HostProjectDependentNode : public ZuMox3HostProjectNode,
                                       public ZuSdkCounted<Tarvik::IDependent>
{
    Q_OBJECT

public:
    ZuMox3HostProjectDependentNode(const QString& name, ZuObject* owner, Tarvik::FUnknown* hostObject);

    // Unqualified retain and release are the framework's.
    using ZuObject::release;
    using ZuObject::retain;

    // Tells this node's dependents at once through the framework's update
    // handler; nothing without one.
    virtual void notifyDependents(std::int32_t message);

    // FUnknown and IDependent answer the dependent interface.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    // Nothing here; the mirrors that follow the host replace it.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    Tarvik::IDependent* dependent() { return this; }

protected:
    // The node's count after the add; the count before the release.
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;
};
