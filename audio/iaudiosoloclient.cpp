/*
 * Ties a client's lifetime to its place in the solo server's list and forwards its requests there;
 * without a server these calls do nothing.
 */
#include "audio/iaudiosoloclient.h"

#include "audio/zuaudiosoloserver.h"

IAudioSoloClient::IAudioSoloClient()
    : m_server(ZuAudioSoloServer::instance())
{
    // Runs before the derived class is constructed, so addClient must not call the pure virtual
    // setMute or setSolo.
    if (m_server)
        m_server->addClient(this);
}

IAudioSoloClient::~IAudioSoloClient()
{
    if (m_server)
        m_server->removeClient(this);
}

void IAudioSoloClient::requestMute(bool mute)
{
    if (m_server)
        m_server->muteRequest(this, mute);
}

void IAudioSoloClient::requestSolo(bool solo)
{
    if (m_server)
        m_server->soloRequest(this, solo);
}

bool IAudioSoloClient::isProtected() const
{
    return false;
}
