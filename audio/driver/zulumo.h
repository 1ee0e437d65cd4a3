#pragma once

#include "audio/driver/zuabstractaudio.h"
#include "framework/zuobject.h"
#include "platform/lumorecords.h"
#include "platform/zuregistry.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class ZuLumoDriverList;

// One driver channel as the device keeps it: the driver's double buffer, the
// float buffers the graph reads and writes, and how samples convert.
struct LumoChannel
{
    void* driverBuffer[2] = {nullptr, nullptr};
    float* floatBuffer[2] = {nullptr, nullptr};
    std::int32_t containerBits = 0;
    std::int32_t valueBits = 0;
    std::int32_t shift = 0;
    std::int32_t channel = 0;
    // Read by the block thread while a user switches an active channel on
    // once more.
    std::atomic<std::int32_t> useCount{0};
    std::int32_t formatCode = 0;
    bool swapBytes = false;
    bool plainCopy = false;
    bool autoActivated = false;
};

// The driver device of the stand-alone application: opens one installed
// low-latency (Lumo) driver through the driver list and the call layer,
// creates the driver's double buffers for the channels in use and, in the
// driver's buffer-switch callback, converts between the driver's samples and
// the float channel buffers around one block of its ZuAudioDevice. A reset
// request of the driver is carried out on the GUI thread. One per process:
// the callbacks reach it through instance(). The thread base is never started.
class ZuLumo : public QThread, public ZuAbstractAudio, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 256;
    static constexpr int kMaxDrivers = 64;

    // Lists the drivers of the registry; no driver is open yet and the
    // device is muted.
    ZuLumo(IAudioClient* client, ZuObject* owner,
           std::shared_ptr<const ZuRegistry> registry = ZuRegistry::system());
    ~ZuLumo() override;

    static ZuLumo* instance();

    // Takes the settle pauses around the driver's start, stop, shut-down and
    // buffer creation, given their length in milliseconds; null restores the
    // plain sleep. Tests watch the pauses through it.
    using SettlePause = void (*)(unsigned long ms);
    static void setSettlePause(SettlePause pause);

    // Drivers.
    bool isRunning() override;
    bool hasInstalledDrivers() override;
    bool selectDefaultDriver() override;
    QString currentDriverName() override;
    int currentDriverIndex() override;
    bool selectDriver(int index) override;

    // Channels; the buffers are the current block's (audio thread).
    bool isInputChannelActive(int channel) override;
    bool setInputChannelActive(int channel, bool on) override;
    float* inputChannelBuffer(int channel) override;
    bool isOutputChannelActive(int channel) override;
    bool setOutputChannelActive(int channel, bool on) override;
    float* outputChannelBuffer(int channel) override;

    // Clock sources of the open driver.
    QStringList clockSourceNames() override;
    int clockSourceCount() override;
    bool selectClockSource(int index) override;
    int currentClockSourceIndex() override;

    // Rates the open driver supports; a rate change reopens the driver when
    // the driver asks for it.
    int updateSampleRates() override;
    bool setSampleRate(double rate) override;

    // Latencies in frames, control panel, time of the current block.
    int inputLatency() override;
    int outputLatency() override;
    bool showControlPanel() override;
    bool hasControlPanel() override;
    double samplePosition() override;
    double systemTime() override;
    void blockTime(double* samplePosition, double* systemTimeNs) override;

    // Opening and closing the driver the list has loaded.
    bool openDriver();
    void closeDriver();
    bool reopenDriver();
    bool openAnyDriver();
    bool startDriver();
    void stopDriver();
    bool createChannelBuffers();

    // Audio thread: one block of the driver's half.
    void processBlock(int half, bool directProcess);
    // Whether a reset request waits for the GUI thread.
    bool isResetPending() const;
    // The channel records, by channel number (null outside 0..255).
    static const LumoChannel* inputChannel(int channel);
    static const LumoChannel* outputChannel(int channel);
    // Sets a record's conversion for a driver sample type; false when the
    // type is not supported.
    static bool setSampleType(LumoChannel& record, std::int32_t type);

    // The driver's callbacks (driver thread).
    static void lumoBufferSwitch(std::int32_t half, std::int32_t directProcess);
    static LumoTime* lumoBufferSwitchTimeInfo(LumoTime* time, std::int32_t half, std::int32_t directProcess);
    static void lumoSampleRateChanged(double rate);
    static std::int32_t lumoMessage(std::int32_t selector, std::int32_t value, void* message, double* opt);

signals:
    // Driver thread: the driver asked to be reset.
    void resetRequestSignal();

public slots:
    // GUI thread: closes and reopens the driver when a reset is pending.
    void resetEvent();

private:
    // Audio thread.
    void updateLumoTimeInfo(int half, bool directProcess, const LumoWide& position, const LumoWide& timeStamp);
    void readInput(LumoChannel& record);
    void writeOutputs();
    void silenceOutputs();

    bool setChannelActive(LumoChannel* table, int count, int channel, bool on);
    // Ends a change of the driver: blocks flow again unless the audio system
    // holds them off.
    void unmuteUnlessSuspended();
    void freeFloatBuffers();
    void clearChannelRecords();
    bool loadDriver(const QString& name);

    QMutex m_startStopMutex;
    int m_bufferIndex = 0;
    int m_inputCount = 0;
    int m_outputCount = 0;
    bool m_inputConverted[kMaxChannels] = {};
    // Output channels the device asked for during the current block.
    bool m_outputTouched[kMaxChannels] = {};
    bool m_running = false;
    bool m_started = false;
    bool m_outputReadySupported = false;
    std::atomic<bool> m_resetPending{false};
    std::shared_ptr<const ZuRegistry> m_registry;
};
