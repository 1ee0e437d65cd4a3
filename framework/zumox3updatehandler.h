#pragma once

#include "framework/sdkbase/updatehandler.h"
#include "framework/zuobject.h"
#include "framework/zuobjectcounted.h"
#include "framework/zusdkcounted.h"
#include "framework/zusingleton.h"

#include <atomic>

class ZuFUnknownObject;

// The framework's update handler: the SDK update handler as a process-wide
// service. It has two reference counts, the SDK count of its FObject part
// (SDK clients) and the framework count of its ZuObject part (the plug-in
// object); it is deleted once both are 0, so neither side is left with a
// dangling handler. The creator's reference is in both counts: when the
// framework count reaches 0 the creator's SDK reference goes with it.
class ZuMox3UpdateHandler
    : public ZuSdkCounted<Tarvik::UpdateHandler>,
      public ZuObjectCounted<ZuSingleton<ZuMox3UpdateHandler, ZuObject>>
{
public:
    explicit ZuMox3UpdateHandler(ZuObject* owner);
    ~ZuMox3UpdateHandler() override;

    // The registered handler, or null (Tarvik::UpdateHandler::instance is
    // the SDK's process-wide handler, normally the same object).
    using ZuSingleton<ZuMox3UpdateHandler, ZuObject>::instance;

    // Unqualified retain and release are the framework's.
    using ZuObjectCounted::release;
    using ZuObjectCounted::retain;

    // The two counts.
    std::int32_t sdkReferenceCount() const { return m_refCount.load(); }
    int objectReferenceCount() const { return m_objectCount.load(); }

protected:
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;
    int objectRetain() override;
    ZuObject* objectRelease() override;

private:
    // Deletes the handler when both counts are 0; whether it did.
    bool deleteWhenUnused();

    std::atomic<int> m_objectCount{1};
    std::atomic<bool> m_deleting{false};
};

// Registers or removes a dependent of a framework object through the
// framework's update handler; nothing without one.
void addUpdateDependent(ZuFUnknownObject* object, Tarvik::IDependent* dependent);
void removeUpdateDependent(ZuFUnknownObject* object, Tarvik::IDependent* dependent);
