#pragma once

#include <atomic>

class ZuAbstractAudio;
class ZuAudioSys;
class ZuObject;

// The graph device over an open driver device; the root of every block.
// Its buses over the driver's channels join here later.
class ZuAudioDevice
{
public:
    ZuAudioDevice(ZuAbstractAudio* driver, ZuObject* owner);
    virtual ~ZuAudioDevice();

    ZuAudioDevice(const ZuAudioDevice&) = delete;
    ZuAudioDevice& operator=(const ZuAudioDevice&) = delete;

    // Audio thread: one driver block; advances the processing cycle unless
    // the device is muted.
    void processBlock();

    // Offline rendering mutes the device's own output.
    void setMuted(bool on);
    bool isMuted() const;

    ZuAbstractAudio* driver() const;

private:
    ZuAbstractAudio* m_driver = nullptr;
    ZuAudioSys* m_audioSys = nullptr;
    std::atomic<bool> m_muted{false};
};
