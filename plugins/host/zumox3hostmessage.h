#pragma once

#include "plugins/host/imessage.h"
#include "plugins/host/zumoxunknown.h"

#include <string>

class ZuMox3HostAttributeList;

// A message made for a plug-in: an id and an attribute list made on first
// use. One thread at a time.
class ZuMox3HostMessage final : public ZuMoxUnknown<Tarvik::Mox::IMessage>
{
public:
    // One reference, the creator's; no id.
    ZuMox3HostMessage();

    // IMessage: the id is copied; null clears it.
    Tarvik::FIDString messageId() override;
    void setMessageId(Tarvik::FIDString id) override;
    Tarvik::Mox::IAttributeList* attributes() override;

private:
    ~ZuMox3HostMessage();

    std::string m_id;
    bool m_hasId = false;
    ZuMox3HostAttributeList* m_attributes = nullptr;
};
