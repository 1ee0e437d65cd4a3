#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "plugins/host/plugclassinfo.h"
#include "plugins/host/plugfactoryinfo.h"

namespace Tarvik {

// A module's class factory: its vendor, its classes and their instances.
class IPlugFactory : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IPlugFactory;

    // 4: fills the vendor record.
    virtual tresult factoryInfo(PlugFactoryInfo* info) = 0;
    // 5: the number of classes.
    virtual std::int32_t classCount() = 0;
    // 6: kResultOk when the record of class index was filled.
    virtual tresult classInfo(std::int32_t index, PlugClassInfo* info) = 0;
    // 7: a new object of the class answering the interface, with one
    // reference, and kResultOk.
    virtual tresult createInstance(const TUID& classId, const TUID& interfaceId, void** obj) = 0;

protected:
    ~IPlugFactory() = default;
};

} // namespace Tarvik
