#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

class QSettings;
class ZuAudioProcess;
class ZuAudioSys;
class ZuBus;
class ZuLumoManualDriver;
class ZuMediaDevices;
class ZuTransport;

// The stand-alone audio system over the manual test driver: the test pumps
// blocks on the thread it likes and reads what reached the driver's
// outputs. Sources go into the first output bus of the device registry.
// As at start-up, a transport exists before the audio system, which gives
// it a clock that follows the driver. Over the software driver instead, the
// driver's own clock thread runs the blocks, as on a machine without sound.
class ZuManualAudioRig
{
public:
    enum class Driver { Manual, Software };

    // Driver blocks of the manual driver's preferred size, or of the given
    // frames.
    explicit ZuManualAudioRig(int blockFrames = 0, Driver driver = Driver::Manual);
    ~ZuManualAudioRig();

    ZuManualAudioRig(const ZuManualAudioRig&) = delete;
    ZuManualAudioRig& operator=(const ZuManualAudioRig&) = delete;

    // Whether the driver opened and runs.
    bool isRunning() const;
    Driver driverKind() const { return m_driver; }
    ZuAudioSys* system() const { return m_system; }
    ZuTransport* transport() const { return m_transport; }
    // The manual driver; null over the software driver.
    ZuLumoManualDriver* driver() const;
    // The first stereo output bus as a process; made on first use.
    ZuAudioProcess* outputBus();
    // Runs blocks; whether all of them ran.
    bool pump(int blocks = 1);
    // Frames of one driver block.
    int blockFrames() const;
    // The latest frames that reached an output channel.
    QVector<float> captured(int channel, int frames) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    ZuMediaDevices* m_devices = nullptr;
    ZuTransport* m_transport = nullptr;
    ZuAudioSys* m_system = nullptr;
    ZuBus* m_bus = nullptr;
    Driver m_driver = Driver::Manual;
};
