#pragma once

class ZuMox3ComponentInstance;

namespace Tarvik {
class IHostServices;
}

// The audio stream a component instance offers the host; the instance makes
// and deletes it.
class ZuMox3ComponentAudioStream
{
public:
    // Neither is held.
    ZuMox3ComponentAudioStream(ZuMox3ComponentInstance* instance, Tarvik::IHostServices* services);

    ZuMox3ComponentAudioStream(const ZuMox3ComponentAudioStream&) = delete;
    ZuMox3ComponentAudioStream& operator=(const ZuMox3ComponentAudioStream&) = delete;

    ZuMox3ComponentInstance* instance() const { return m_instance; }
    Tarvik::IHostServices* hostServices() const { return m_services; }

private:
    ZuMox3ComponentInstance* m_instance;
    Tarvik::IHostServices* m_services;
};
