#include "audio/zuaudiodevice.h"

#include "audio/driver/zuaudiosys.h"

ZuAudioDevice::ZuAudioDevice(ZuAbstractAudio* driver, ZuObject* owner)
    : m_driver(driver), m_audioSys(ZuAudioSys::instance())
{
}

ZuAudioDevice::~ZuAudioDevice() = default;

// Audio thread.
void ZuAudioDevice::processBlock()
{
    if (!m_muted.load() && m_audioSys)
        m_audioSys->advanceProcessCycle();
}

void ZuAudioDevice::setMuted(bool on)
{
    m_muted.store(on);
}

bool ZuAudioDevice::isMuted() const
{
    return m_muted.load();
}

ZuAbstractAudio* ZuAudioDevice::driver() const
{
    return m_driver;
}
