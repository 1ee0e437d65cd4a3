#pragma once

#include "moxplugobject.h"
#include "plugins/host/iconnectionpoint.h"

// The connection point of a test plug-in half. On connect it sends its
// peer one message ("<name>.hello", attribute "count" 1), made through the
// host application; every message it gets is logged with its id.
class MoxPort : public MoxPart<Tarvik::Mox::IConnectionPoint>
{
public:
    MoxPort(MoxPlugObject* owner, const char* name);

    Tarvik::tresult connect(Tarvik::Mox::IConnectionPoint* other) override;
    Tarvik::tresult disconnect(Tarvik::Mox::IConnectionPoint* other) override;
    Tarvik::tresult notify(Tarvik::Mox::IMessage* message) override;

private:
    void sendHello();

    MoxPlugObject* m_plug;
    const char* m_name;
    Tarvik::Mox::IConnectionPoint* m_peer = nullptr;
};
