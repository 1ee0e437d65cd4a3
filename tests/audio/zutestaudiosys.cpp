/*
 * Builds an audio system around the hardware-free device. The constructor only installs that
 * device; start loads blank settings, resumes, and then sets a fixed block size if it is above
 * zero. A registry is made only where none exists, and the destructor releases only that one.
 */
#include "zutestaudiosys.h"

#include "audio/zumediadevices.h"
#include "zutestaudio.h"

#include <QSettings>

ZuTestAudioSys::ZuTestAudioSys(bool hostDriven, int inputs, int outputs)
{
    if (!ZuMediaDevices::instance())
        m_devices = new ZuMediaDevices(nullptr);
    m_hostDriven = hostDriven;
    setDevice(new ZuTestAudio(this, inputs, outputs));
}

ZuTestAudioSys::~ZuTestAudioSys()
{
    // The device leaves the registry when it is deleted, so it goes first.
    closeDevice();
    if (m_devices)
        m_devices->release();
}

ZuTestAudio* ZuTestAudioSys::testDevice() const
{
    return static_cast<ZuTestAudio*>(device());
}

void ZuTestAudioSys::loadBlankSettings()
{
    QSettings settings(m_settingsFolder.filePath("orvanta.ini"), QSettings::IniFormat);
    loadSettings(settings, true);
}

void ZuTestAudioSys::close()
{
    closeDevice();
}

void ZuTestAudioSys::start(int fixedBlockSize)
{
    loadBlankSettings();
    resume();
    if (fixedBlockSize > 0)
        setFixedBlockSize(fixedBlockSize);
}
