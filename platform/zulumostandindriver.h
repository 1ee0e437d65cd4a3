#pragma once

#include "platform/ilumodriver.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// What the program's own low-latency drivers share: reference counting,
// channel descriptions in any of the drivers' sample types, double buffers,
// one block (inputs filled, the buffer switch called, outputs captured) and
// the capture of every output channel with its peak and RMS. Subclasses say
// when blocks run; one with hardware moves the halves' raw bytes through
// fillInputBytes and lastOutput.
class ZuLumoStandInDriver : public ILumoDriver
{
public:
    // Frames kept of every output channel.
    static constexpr int kCaptureFrames = 1 << 16;
    static constexpr std::int32_t kFailed = -1;
    static constexpr std::int32_t kBadArgument = -2;
    static constexpr std::int32_t kWrongState = -3;

    struct Setup
    {
        QByteArray name;
        std::int32_t version = 1;
        int inputs = 2;
        int outputs = 2;
        // One type for all channels, unless a per-channel list says otherwise.
        std::int32_t sampleType = kLumoFloat32LE;
        QVector<std::int32_t> inputTypes;
        QVector<std::int32_t> outputTypes;
        std::int32_t minimumFrames = 64;
        std::int32_t maximumFrames = 4096;
        std::int32_t preferredFrames = 512;
        std::int32_t granularity = -1;
        std::int32_t inputLatency = 0;
        std::int32_t outputLatency = 0;
        double rate = 48000.0;
        QVector<double> rates = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
        bool outputReadySupported = true;
        // Failure injection.
        bool initialiseFails = false;
        QByteArray initialiseError;
        bool bufferSizesFail = false;
        bool createBuffersFails = false;
        bool positionFails = false;
    };

    // ILumoDriver
    std::int32_t queryInterface(const ZuClassId& iid, void** object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    std::int32_t initialise(void* systemHandle) override;
    std::int32_t driverName(char* name) override;
    std::int32_t driverVersion() override;
    std::int32_t errorText(char* text) override;
    std::int32_t start() override;
    std::int32_t stop() override;
    std::int32_t channelCounts(std::int32_t* inputs, std::int32_t* outputs) override;
    std::int32_t latencies(std::int32_t* input, std::int32_t* output) override;
    std::int32_t bufferSizes(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                             std::int32_t* granularity) override;
    std::int32_t rateSupported(double rate) override;
    std::int32_t currentRate(double* rate) override;
    std::int32_t setRate(double rate) override;
    std::int32_t clockSources(LumoClockSource* sources, std::int32_t* count) override;
    std::int32_t setClockSource(std::int32_t index) override;
    std::int32_t samplePosition(LumoWide* position, LumoWide* timeStamp) override;
    std::int32_t channelInformation(LumoChannelInfo* info) override;
    std::int32_t createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                               const LumoCallbacks* callbacks) override;
    std::int32_t disposeBuffers() override;
    std::int32_t controlPanel() override;
    std::int32_t reserved(std::int32_t selector, void* argument) override;
    std::int32_t outputReady() override;

    // Inputs: silence (amplitude 0) or a sine tone on every input channel.
    void setInputTone(double frequency, float amplitude);

    // Capture of an output channel: frames seen, peak and RMS since the last
    // reset, and the latest frames (at most kCaptureFrames).
    qint64 capturedFrames(int channel) const;
    float capturePeak(int channel) const;
    float captureRms(int channel) const;
    QVector<float> capturedSamples(int channel, int frames) const;
    // Takes effect before the next block.
    void resetCapture();

    // Observation.
    bool isInitialised() const;
    bool isStarted() const;
    bool hasBuffers() const;
    qint64 blockCount() const;
    int outputReadyCalls() const;
    int frames() const;
    // The channels of the last buffer creation, in request order.
    QVector<LumoBufferInfo> requests() const;
    Setup setup() const;

    // Float samples to and from a driver sample type; unsupported types give
    // silence. Bytes per sample of a type (4 for unsupported ones).
    static void encodeSamples(std::int32_t type, const float* in, void* out, int count);
    static void decodeSamples(std::int32_t type, const void* in, float* out, int count);
    static int bytesPerSample(std::int32_t type);
    static bool isSupportedType(std::int32_t type);

protected:
    ZuLumoStandInDriver(const ZuClassId& classId, const Setup& setup);
    virtual ~ZuLumoStandInDriver();

    // A creator's last step: hands a new driver out through the interface
    // id and drops the creator's reference (the driver goes on failure).
    static std::int32_t handOut(ZuLumoStandInDriver* driver, const ZuClassId& iid, void** object);

    // Block pacing of the subclass.
    virtual bool startBlocks() = 0;
    virtual void stopBlocks() = 0;

    // Audio thread: one block: inputs, buffer switch, capture; the half
    // alternates from block to block. The block is stamped with stampNs
    // (monotonic nanoseconds), or with the time it runs when that is 0.
    void runBlock(std::uint64_t stampNs = 0);
    // Audio thread: whether every output of the last block was silent.
    bool lastBlockSilent() const { return m_lastBlockSilent; }
    // Audio thread: raw bytes of an input channel's half for the next block,
    // in the channel's sample type; by default fillInput's samples, encoded.
    virtual void fillInputBytes(int channel, std::int32_t type, void* bytes, int frames);
    // Audio thread: input samples of a channel for the next block; the tone here.
    virtual void fillInput(int channel, float* samples, int frames);
    // Audio thread: an output channel's half as the last block left it; null
    // when the program made no buffer for the channel.
    const void* lastOutput(int channel) const;
    // Current rate, readable from the block thread.
    double rate() const;
    // Sends a message through the program's message callback; 0 without one.
    std::int32_t sendMessage(std::int32_t selector, std::int32_t value);
    // Tells the program of a new rate through its callback.
    void announceRate(double rate);

    Setup m_setup;

private:
    struct Channel
    {
        std::vector<std::uint8_t> halves[2];
        std::int32_t type = kLumoFloat32LE;
        int channel = 0;
        bool isInput = false;
    };
    struct Capture
    {
        std::vector<float> ring;
        std::atomic<qint64> frames{0};
        std::atomic<float> peak{0.0f};
        std::atomic<double> sumSquares{0.0};
        std::atomic<qint64> statFrames{0};
    };

    std::int32_t typeOf(int channel, bool isInput) const;
    // Answers the block's peak.
    float captureOutput(const Channel& channel, int half);
    void clearCaptureStats();

    ZuClassId m_classId;
    std::atomic<std::uint32_t> m_refCount{1};
    std::vector<Channel> m_channels;
    std::vector<std::unique_ptr<Capture>> m_captures; // by output channel
    std::vector<int> m_outputSlots;                    // by output channel: index in m_channels, or -1
    std::vector<float> m_scratch;
    std::vector<double> m_tonePhase; // by input channel
    QVector<LumoBufferInfo> m_requests;
    LumoCallbacks m_callbacks = {};
    LumoTime m_time = {};
    std::atomic<double> m_rate{0.0};
    std::atomic<double> m_toneFrequency{0.0};
    std::atomic<float> m_toneAmplitude{0.0f};
    std::atomic<qint64> m_blocks{0};
    std::atomic<std::uint64_t> m_position{0};
    std::atomic<std::uint64_t> m_timeStamp{0};
    std::atomic<int> m_outputReadyCalls{0};
    std::atomic<bool> m_resetCapture{false};
    std::atomic<bool> m_started{false};
    int m_frames = 0;
    int m_half = 0;
    bool m_lastBlockSilent = true;
    bool m_initialised = false;
    bool m_buffers = false;
    bool m_timeInfo = false;
};
