#pragma once

#include "plugins/host/imessage.h"

#include <atomic>
#include <string>

class ZuMox3HostAttributeList;

// A message made for a plug-in: an id and an attribute list made on first
// use. One thread at a time.
class ZuMox3HostMessage final : public Tarvik::Mox::IMessage
{
public:
    // One reference, the creator's; no id.
    ZuMox3HostMessage();

    // FUnknown: the last release deletes the message and drops its list.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    std::int32_t release() override;

    // IMessage: the id is copied; null clears it.
    Tarvik::FIDString messageId() override;
    void setMessageId(Tarvik::FIDString id) override;
    Tarvik::Mox::IAttributeList* attributes() override;

private:
    ~ZuMox3HostMessage();

    std::atomic<std::int32_t> m_refCount{1};
    std::string m_id;
    bool m_hasId = false;
    ZuMox3HostAttributeList* m_attributes = nullptr;
};
