#pragma once

#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zublocktime.h"
#include "framework/zuobject.h"

#include <atomic>

class IZuPlugHostInfo;
class ZuAudioProcess;

// The driver device of one plug-in instance inside a host: its graph device
// has the instance's process object as the source of its first output bus
// and renders it over the host's buffers, which are lent to it only while a
// block runs.
class ZuPluginAudioProxy : public ZuObject, public ZuAbstractAudio
{
public:
    // The host channels one block may carry per direction.
    static constexpr int kMaxHostChannels = 64;

    // Names its channels after the live plug-in instances and the process
    // object's channel counts (its host information; two each without one),
    // and builds its graph device.
    ZuPluginAudioProxy(ZuAudioProcess* component, IAudioClient* client, ZuObject* owner);
    ~ZuPluginAudioProxy() override;

    // The host channels of a process object: its host information's
    // counts, two each without one, at most kMaxHostChannels.
    struct Channels
    {
        int inputs = 0;
        int outputs = 0;
    };
    static Channels channelsOf(ZuAudioProcess* component);

    // Configuring thread, while no block of this proxy runs.
    virtual void setInputLatency(int frames);
    virtual void setOutputLatency(int frames);
    // The prepared block size: the most frames one slice renders.
    virtual void setBlockSize(int frames);
    bool setSampleRate(double rate) override;
    // Audio thread: lets the transport follow the host (through requests the
    // transport's tick carries out).
    virtual void syncTransport();

    // Audio thread: renders one host block in slices of at most the
    // prepared block size; each slice is one processing cycle.
    void processBlock(float** inputs, float** outputs, unsigned frames);
    // Audio thread: zeros into the proxy's host outputs.
    void silence(float** outputs, unsigned frames);

    ZuAudioProcess* component() const { return m_component; }
    ZuAudioProcess* outputBus() const { return m_outputBus; }
    int hostBlockSize() const { return m_hostBlockSize.load(); }

    // ZuAbstractAudio
    bool isRunning() override;
    // Audio thread: the host's buffers of the running slice; null otherwise.
    float* inputChannelBuffer(int channel) override;
    float* outputChannelBuffer(int channel) override;
    int inputLatency() override;
    int outputLatency() override;
    double samplePosition() override;
    double systemTime() override;
    void blockTime(double* samplePosition, double* systemTimeNs) override;
    // The frames of the running slice while one renders, else the prepared size.
    int blockSize() override;
    int bufferSize() override;

private:
    void renderSlice(float** inputs, float** outputs, int offset, int frames);

    ZuBlockTime m_blockTime;
    ZuAudioProcess* m_component;
    IZuPlugHostInfo* m_hostInfo = nullptr;
    ZuAudioProcess* m_outputBus = nullptr;
    // The running slice's channel pointers (audio thread only).
    float* m_hostInputs[kMaxHostChannels] = {};
    float* m_hostOutputs[kMaxHostChannels] = {};
    int m_inputCount = 0;
    int m_outputCount = 0;
    std::atomic<int> m_sliceFrames{0};
    std::atomic<int> m_inputLatency{0};
    std::atomic<int> m_outputLatency{0};
    std::atomic<int> m_hostBlockSize{0};
};
