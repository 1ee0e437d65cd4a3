#pragma once

#include <QTemporaryDir>

#include "audio/driver/zuaudiosys.h"

class ZuMediaDevices;
class ZuTestAudio;

// Audio system over the test driver device; built like a variant, so it
// starts without a driver until loadSettings or selectDriver opens one.
// Without a media device registry it brings one, as the start-up would.
class ZuTestAudioSys : public ZuAudioSys
{
public:
    explicit ZuTestAudioSys(bool hostDriven = false, int inputs = 2, int outputs = 2);
    ~ZuTestAudioSys() override;

    ZuTestAudio* testDevice() const;
    // Loads settings from an empty file of its own, so no test reads or
    // writes the user's; start() also resumes, at a fixed block size when
    // one is given.
    void loadBlankSettings();
    void start(int fixedBlockSize = 0);
    // Closes the driver's device, as the program does before its last
    // release: the device's processes hold the system until then.
    void close();

private:
    ZuMediaDevices* m_devices = nullptr;
    QTemporaryDir m_settingsFolder;
};
