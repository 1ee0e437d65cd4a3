#pragma once

#include "audio/zuaudioprocess.h"
#include "audio/zumediadevice.h"

#include <QList>

#include <atomic>

class ZuAbstractAudio;
class ZuAudioBus;
class ZuAudioRing;
class ZuObject;

// The graph device over an open driver device: the driver's channels as
// stereo-pair and mono buses, and the root of every block. processBlock
// renders every used output bus into the driver's output channels (the
// first writer of a channel copies, later ones add), directly when the
// processing block equals the driver block, else through one ring per used
// bus.
class ZuAudioDevice : public ZuAudioProcess, public ZuMediaDevice
{
    Q_OBJECT

public:
    static constexpr int kMaxRings = 16;
    static constexpr int kWrittenFlags = 1024;

    // Builds the buses over the driver's channels and registers the device.
    ZuAudioDevice(ZuAbstractAudio* driver, ZuObject* owner);
    ~ZuAudioDevice() override;

    // Audio thread: one driver block; advances the processing cycle unless
    // the device is muted.
    void processBlock();

    // A muted device writes silence and renders nothing (offline rendering).
    void setMuted(bool on);
    bool isMuted() const;

    ZuAbstractAudio* driver() const;
    // Bus processes: all in creation order, and the outputs.
    QList<ZuAudioBus*> allBuses() const;
    QList<ZuAudioBus*> outputBuses() const;
    // Rings in use, for ring mode (GUI thread).
    int ringCount() const;

    // Audio thread: the device has no sources; input buses ask it.
    bool process() override;
    // Audio thread: the driver's input samples of an input pin, else null.
    float* channelForPin(ZuPinNode* pin) override;
    // A changed block size reshapes the rings.
    void blockSizeChanged() override;

    // ZuMediaDevice: users of buses switch the driver channels on and off.
    ZuBus* createInputBus(const QString& name) override;
    ZuBus* createOutputBus(const QString& name) override;
    void releaseBus(ZuBus* bus) override;

private:
    void buildSide(int direction);
    ZuBus* createBus(const QString& name, int direction);
    // GUI thread: rings for the used output buses, made here and swapped in
    // while no block runs.
    void prepareRings();
    // Audio thread.
    void directBlock(int driverFrames, bool muted);
    void ringBlock(int processFrames, int driverFrames);
    void writeSilence(ZuAudioBus* bus, int driverFrames);

    struct RingSlot
    {
        ZuAudioRing* ring = nullptr;
        ZuAudioBus* bus = nullptr;
    };

    QList<ZuAudioBus*> m_allBuses;
    QList<ZuAudioBus*> m_outputBuses;
    RingSlot m_rings[kMaxRings];
    ZuAbstractAudio* m_driver = nullptr;
    bool m_written[kWrittenFlags] = {};
    std::atomic<bool> m_muted{false};
};
