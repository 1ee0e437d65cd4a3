#pragma once

class ZuAudioSoloServer;

// A participant in exclusive solo. It asks the server for mute and solo
// changes instead of making them itself; the server answers through
// setMute and setSolo and keeps the client's own mute while a solo lasts.
// GUI thread only.
class IAudioSoloClient
{
public:
    // Registers with the solo server when there is one.
    IAudioSoloClient();
    // Leaves the server's list.
    virtual ~IAudioSoloClient();

    IAudioSoloClient(const IAudioSoloClient&) = delete;
    IAudioSoloClient& operator=(const IAudioSoloClient&) = delete;

    // The client shows and applies the state the server gives it.
    virtual void setMute(bool mute) = 0;
    virtual void setSolo(bool solo) = 0;
    // Requests to the server; nothing without one.
    virtual void requestMute(bool mute);
    virtual void requestSolo(bool solo);
    // A protected client keeps its solo and its mute through the server's
    // release-all and unmute-all.
    virtual bool isProtected() const;
    // Whether the client's own solo switch is on; the server's refresh
    // withdraws a solo the client no longer reports.
    virtual bool reportsSolo() const { return m_soloed; }

    // The state the server keeps for the client.
    bool isMuted() const { return m_muted; }
    bool isSoloed() const { return m_soloed; }
    // The client's own mute, which a solo does not change.
    bool savedMute() const { return m_savedMute; }
    ZuAudioSoloServer* soloServer() const { return m_server; }

private:
    friend class ZuAudioSoloServer;

    bool m_muted = false;
    bool m_soloed = false;
    bool m_savedMute = false;
    // While the server changes the client, requests from it are echoes.
    bool m_busy = false;
    ZuAudioSoloServer* m_server = nullptr;
};
