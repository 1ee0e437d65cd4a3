#pragma once

#include "framework/zuobject.h"
#include "framework/zusingleton.h"

#include <QList>

class IAudioSoloClient;

// Process-wide solo server that keeps solo exclusive across mixer channels.
// The first solo mutes every other client and remembers each one's own
// mute; further solos join the soloed set; when the last solo ends every
// client gets its own mute back. While a solo lasts, a mute request is a
// solo request the other way round. GUI thread only.
class ZuAudioSoloServer : public ZuSingleton<ZuAudioSoloServer, ZuObject>
{
public:
    explicit ZuAudioSoloServer(ZuObject* owner);
    // Clients that outlive the server stop asking it.
    ~ZuAudioSoloServer() override;

    // Requests of a client.
    virtual void muteRequest(IAudioSoloClient* client, bool mute);
    virtual void soloRequest(IAudioSoloClient* client, bool solo);
    // Ends every solo but those of protected clients; the media project
    // calls it while it sets up a loaded project.
    virtual void releaseAllSolos();
    // Clears every unprotected client's mute while no solo is active.
    virtual void unmuteAll();
    // While a solo is active, withdraws the solo of each client that no
    // longer reports itself soloed (a loaded project sets values quietly).
    virtual void refresh();

    // Registration; a client is listed once. Removing keeps the client's
    // server, so its requests still reach this one.
    void addClient(IAudioSoloClient* client);
    void removeClient(IAudioSoloClient* client);
    QList<IAudioSoloClient*> clients() const { return m_clients; }
    bool isSoloActive() const { return m_soloActive; }

private:
    // Sets a client's own mute, with the client marked busy.
    static void applyMute(IAudioSoloClient* client, bool mute);

    QList<IAudioSoloClient*> m_clients;
    bool m_soloActive = false;
};
