#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class IAudioClient;
class ZuAudioDevice;

// The interface every audio back end sits behind. It keeps the lists that
// describe the device, the current rate and block size, the mute flag and
// block counter that fence graph edits off from a running block, and the one
// ZuAudioDevice that shows the device's channels as buses of the graph.
class ZuAbstractAudio
{
public:
    explicit ZuAbstractAudio(IAudioClient* client);
    virtual ~ZuAbstractAudio();

    ZuAbstractAudio(const ZuAbstractAudio&) = delete;
    ZuAbstractAudio& operator=(const ZuAbstractAudio&) = delete;

    // State of the back end.
    virtual bool isRunning();
    virtual bool hasInputDrivers();
    virtual bool hasInstalledDrivers();

    // Output drivers.
    virtual bool selectDefaultDriver();
    virtual QStringList driverNames();
    virtual QString currentDriverName();
    virtual int currentDriverIndex();
    virtual bool selectDriverByName(const QString& name);
    virtual bool selectDriver(int index);

    // Input drivers.
    virtual bool selectDefaultInputDriver();
    virtual QStringList inputDriverNames();
    virtual QString currentInputDriverName();
    virtual int currentInputDriverIndex();
    virtual bool selectInputDriverByName(const QString& name);
    virtual bool selectInputDriver(int index);

    // Input channels; the buffer is the current block's (audio thread).
    virtual bool isInputChannelActive(int channel);
    virtual bool setInputChannelActive(int channel, bool on);
    virtual float* inputChannelBuffer(int channel);
    virtual QStringList inputChannelNames();
    virtual QString inputPairName();

    // Output channels; the buffer is the current block's (audio thread).
    virtual bool isOutputChannelActive(int channel);
    virtual bool setOutputChannelActive(int channel, bool on);
    virtual float* outputChannelBuffer(int channel);
    virtual QStringList outputChannelNames();
    virtual QString outputPairName();

    // Clock sources.
    virtual QStringList clockSourceNames();
    virtual int clockSourceCount();
    virtual bool selectClockSource(int index);
    virtual int currentClockSourceIndex();

    // Sample rates; the queries refill the list of offered rates first.
    virtual QStringList sampleRateNames();
    virtual int updateSampleRates();
    virtual double sampleRate();
    virtual bool setSampleRate(double rate);
    virtual int currentSampleRateIndex();
    virtual double sampleRateAt(int index);

    // Latencies in frames, control panel, block time.
    virtual int inputLatency();
    virtual int outputLatency();
    virtual bool showControlPanel();
    virtual bool hasControlPanel();
    virtual double samplePosition();
    // Nanoseconds.
    virtual double systemTime();
    // Both of the same block; any thread.
    virtual void blockTime(double* samplePosition, double* systemTimeNs);

    // Buffer sizes.
    virtual bool hasBufferSizes();
    virtual bool selectDefaultBufferSize();
    virtual QStringList bufferSizeNames();
    virtual QString currentBufferSizeName();
    virtual int currentBufferSizeIndex();
    virtual bool selectBufferSize(int index);
    virtual bool selectBufferSizeByName(const QString& name);

    // Tells the client that the driver is about to change.
    virtual void notifyDriverAboutToChange();

    // Extension slots without a user.
    virtual int extraQuery();
    virtual void extraHook1();
    virtual void extraHook2();
    virtual void extraHook3();
    virtual void extraHook4();

    // Frames per block.
    virtual int blockSize();
    virtual int bufferSize();

    // GUI thread: on waits until no block is running, so the caller may edit
    // the graph until it unmutes. Never call it from a block.
    virtual void setMuted(bool on);
    // Audio thread: the generic block handler; returns the blocks still active.
    virtual int processDeviceBlock();

    // Whether blocks are held off.
    bool isMuted() const;
    // The graph device over this driver device, or null while none is open.
    ZuAudioDevice* audioDevice() const;
    IAudioClient* client() const;

protected:
    // Audio thread: counts a block in; true when it is the only one and the
    // device is not muted, i.e. when the block may render.
    bool enterBlock();
    // Audio thread: counts a block in; true when it is the only one.
    bool enterFirstBlock();
    // Audio thread: counts a block out; returns the blocks still active.
    int leaveBlock();

    // The standard rates in Hz, in the order they are offered.
    static QList<int> standardSampleRates();

    // A driver may report a new rate from its own thread.
    std::atomic<double> m_sampleRate{kDefaultSampleRate};
    QList<int> m_sampleRates;
    QStringList m_driverNames;
    QStringList m_inputDriverNames;
    QStringList m_inputChannelNames;
    QStringList m_outputChannelNames;
    QString m_inputPairName;
    QString m_outputPairName;
    IAudioClient* m_client = nullptr;
    ZuAudioDevice* m_device = nullptr;
    int m_blockSize = kDefaultBlockSize;

private:
    static constexpr double kDefaultSampleRate = 48000.0;
    static constexpr int kDefaultBlockSize = 1024;

    // Sequentially consistent, so that a block either sees the mute or is
    // seen by the muting thread's wait.
    std::atomic<int> m_activeBlocks{0};
    std::atomic<bool> m_muted{false};
};
