/*
 * Connects the two halves of a plug-in and logs what passes between them. Connecting stores the
 * peer and at once sends it a hello message, which the host application has to create, so the
 * owner must have been initialised first.
 */
#include "moxport.h"

#include "moxlog.h"

#include <string>

namespace {
constexpr const char* kCountAttribute = "count";
constexpr std::int64_t kHelloCount = 1;
}

MoxPort::MoxPort(MoxPlugObject* owner, const char* name)
    : MoxPart(owner), m_plug(owner), m_name(name)
{
}

Tarvik::tresult MoxPort::connect(Tarvik::Mox::IConnectionPoint* other)
{
    moxLog("%s.connect", m_name);
    // Stored without taking a reference, so the peer must stay alive until disconnect clears the
    // pointer.
    m_peer = other;
    if (m_peer)
        sendHello();
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxPort::disconnect(Tarvik::Mox::IConnectionPoint* other)
{
    moxLog("%s.disconnect", m_name);
    m_peer = nullptr;
    return Tarvik::kResultOk;
}

Tarvik::tresult MoxPort::notify(Tarvik::Mox::IMessage* message)
{
    if (!message) {
        moxLog("%s.notify null", m_name);
        return Tarvik::kInvalidArgument;
    }
    const char* id = message->messageId();
    // The logged count stays 0 when the message has no attribute list.
    std::int64_t count = 0;
    Tarvik::Mox::IAttributeList* attributes = message->attributes();
    if (attributes)
        attributes->getInt(kCountAttribute, count);
    moxLog("%s.notify %s %lld", m_name, id ? id : "(null)", static_cast<long long>(count));
    return Tarvik::kResultOk;
}

void MoxPort::sendHello()
{
    Tarvik::Mox::IHostApplication* host = m_plug->host();
    if (!host)
        return;
    void* answer = nullptr;
    if (host->createInstance(Tarvik::Mox::IMessage::iid, Tarvik::Mox::IMessage::iid, &answer) != Tarvik::kResultOk
        || !answer)
        return;
    auto* message = static_cast<Tarvik::Mox::IMessage*>(answer);
    // A port named "componentport" sends "componentport.hello", which tells the receiver's log who
    // spoke.
    const std::string id = std::string(m_name) + ".hello";
    message->setMessageId(id.c_str());
    if (Tarvik::Mox::IAttributeList* attributes = message->attributes())
        attributes->setInt(kCountAttribute, kHelloCount);
    m_peer->notify(message);
    // Drops this port's reference once notify has returned.
    message->release();
}
