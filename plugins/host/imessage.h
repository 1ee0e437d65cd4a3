#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"
#include "plugins/host/iattributelist.h"

namespace Tarvik {
namespace Mox {

// A message between a plug-in's parts: an id and attributes.
class IMessage : public FUnknown
{
public:
    static constexpr TUID iid = Iid::Mox::IMessage;

    // 4, 5: the 8-bit id, or null.
    virtual FIDString messageId() = 0;
    virtual void setMessageId(FIDString id) = 0;
    // 6: the message's list; no reference is added.
    virtual IAttributeList* attributes() = 0;

protected:
    ~IMessage() = default;
};

} // namespace Mox
} // namespace Tarvik
