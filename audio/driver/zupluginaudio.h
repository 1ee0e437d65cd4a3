#pragma once

#include "audio/driver/zuabstractaudio.h"

#include <QList>

class ZuAudioProcess;

// The driver device of the audio system inside a host: the host drives the
// blocks, so the rate and the block size are the ones the host side gives,
// and the process objects that render through it register here.
class ZuPluginAudio : public ZuAbstractAudio
{
public:
    explicit ZuPluginAudio(IAudioClient* client);

    // First call only: keeps the hosting process object as a client.
    void connectComponent(ZuAudioProcess* component);
    // Forgets a registered client (keyed by its address).
    void removeClient(void* client);

    // The rate and block size the host side sets.
    bool setSampleRate(double rate) override;
    void setBlockSize(int frames);

    ZuAudioProcess* component() const { return m_component; }
    QList<void*> clients() const { return m_clients; }

private:
    QList<void*> m_clients;
    ZuAudioProcess* m_component = nullptr;
};
