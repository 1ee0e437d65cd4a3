#include "audio/driver/zupluginaudio.h"

ZuPluginAudio::ZuPluginAudio(IAudioClient* client)
    : ZuAbstractAudio(client)
{
}

void ZuPluginAudio::connectComponent(ZuAudioProcess* component)
{
    if (m_component || !component)
        return;
    m_component = component;
    m_clients.append(component);
}

void ZuPluginAudio::removeClient(void* client)
{
    m_clients.removeAll(client);
    if (client == m_component)
        m_component = nullptr;
}

bool ZuPluginAudio::setSampleRate(double rate)
{
    m_sampleRate.store(rate);
    return true;
}

void ZuPluginAudio::setBlockSize(int frames)
{
    m_blockSize = frames;
}
