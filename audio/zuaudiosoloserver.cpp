/*
 * Arbitrates mute and solo among the registered clients, so that a solo silences the others and
 * its end brings their own mutes back. Requests enter through muteRequest and soloRequest; the
 * server records the state in the client's fields and pushes it out through setMute and setSolo.
 * While m_soloActive is set, m_savedMute holds the mute to restore afterwards.
 */
#include "audio/zuaudiosoloserver.h"

#include "audio/iaudiosoloclient.h"

ZuAudioSoloServer::ZuAudioSoloServer(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuAudioSoloServer"), owner)
{
}

ZuAudioSoloServer::~ZuAudioSoloServer()
{
    // Clients that outlive the server must not keep a pointer to it.
    for (IAudioSoloClient* client : qAsConst(m_clients))
        client->m_server = nullptr;
    m_clients.clear();
}

void ZuAudioSoloServer::addClient(IAudioSoloClient* client)
{
    if (client && !m_clients.contains(client))
        m_clients.append(client);
}

void ZuAudioSoloServer::removeClient(IAudioSoloClient* client)
{
    m_clients.removeAll(client);
}

void ZuAudioSoloServer::applyMute(IAudioSoloClient* client, bool mute)
{
    // Both callers run this only outside a solo, so overwriting the saved mute loses nothing.
    client->m_savedMute = mute;
    client->m_muted = mute;
    // While this is set, a request arriving for the client from inside setMute is dropped instead
    // of recursing.
    client->m_busy = true;
    client->setMute(mute);
    client->m_busy = false;
}

void ZuAudioSoloServer::muteRequest(IAudioSoloClient* client, bool mute)
{
    if (!client || client->m_busy)
        return;
    // During a solo the mute switch edits the solo set: unmuting a client solos it too, muting it
    // ends its solo.
    if (m_soloActive) {
        soloRequest(client, !mute);
        return;
    }
    applyMute(client, mute);
}

void ZuAudioSoloServer::soloRequest(IAudioSoloClient* client, bool solo)
{
    if (!client || client->m_busy)
        return;
    const bool wasActive = m_soloActive;
    if (!wasActive && solo) {
        // The first solo: everyone else goes into a mute implied by it.
        const QList<IAudioSoloClient*> clients = m_clients;
        for (IAudioSoloClient* other : clients) {
            // Saved before the skip, so the soloed client gets its own mute back as well.
            other->m_savedMute = other->m_muted;
            if (other == client)
                continue;
            other->m_muted = true;
            other->m_busy = true;
            other->setMute(true);
            other->setSolo(false);
            other->m_busy = false;
        }
        m_soloActive = true;
    }
    if (wasActive && !solo) {
        bool othersSoloed = false;
        // With A and C soloed, releasing A finds C and only mutes A below; releasing C then finds
        // none and restores everyone.
        for (IAudioSoloClient* other : qAsConst(m_clients))
            othersSoloed = othersSoloed || (other != client && other->m_soloed);
        if (!othersSoloed) {
            // The last solo ends: every client gets its own mute back.
            const QList<IAudioSoloClient*> clients = m_clients;
            for (IAudioSoloClient* other : clients) {
                other->m_muted = other->m_savedMute;
                other->m_busy = true;
                other->setSolo(false);
                other->setMute(other->m_muted);
                other->m_busy = false;
            }
            m_soloActive = false;
        }
    }
    client->m_busy = true;
    client->m_soloed = solo;
    client->setSolo(solo);
    // Only the output changes here; m_muted stays as it was.
    if (solo)
        client->setMute(false);
    else if (m_soloActive)
        client->setMute(true);
    client->m_busy = false;
}

void ZuAudioSoloServer::releaseAllSolos()
{
    if (!m_soloActive)
        return;
    const QList<IAudioSoloClient*> clients = m_clients;
    // Protected clients keep their solo, and with it the implied mutes of the others.
    for (IAudioSoloClient* client : clients) {
        if (client->m_soloed && !client->isProtected())
            soloRequest(client, false);
    }
}

void ZuAudioSoloServer::refresh()
{
    if (!m_soloActive)
        return;
    const QList<IAudioSoloClient*> clients = m_clients;
    for (IAudioSoloClient* client : clients) {
        if (client->m_soloed && !client->reportsSolo())
            soloRequest(client, false);
    }
}

void ZuAudioSoloServer::unmuteAll()
{
    // During a solo m_muted may be an implied mute, and applyMute would overwrite the saved one.
    if (m_soloActive)
        return;
    const QList<IAudioSoloClient*> clients = m_clients;
    for (IAudioSoloClient* client : clients) {
        if (!client->m_muted || client->isProtected())
            continue;
        applyMute(client, false);
    }
}
