#include "cloud/zunetmessages.h"

#include "cloud/zunetmessage.h"

ZuNetMessages::ZuNetMessages(ZuMediaProjectClient* client)
    : m_client(client)
{
}

ZuNetMessages::~ZuNetMessages()
{
    forgetMessages();
}

QList<ZuNetMessage*> ZuNetMessages::parseMessages(const QDomElement& element)
{
    Q_UNUSED(element);
    return {};
}

void ZuNetMessages::saveMessages()
{
}

void ZuNetMessages::forgetMessages()
{
    qDeleteAll(m_received);
    qDeleteAll(m_sent);
    m_received.clear();
    m_sent.clear();
}

ZuMediaProjectClient* ZuNetMessages::client() const
{
    return m_client;
}
