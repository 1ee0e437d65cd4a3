#pragma once

#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zublocktime.h"
#include "audio/driver/zureadepoch.h"
#include "framework/zuobject.h"

#include <QMap>

#include <atomic>
#include <cstdint>
#include <vector>

class ZuAudioProcess;
class ZuPluginAudioProxy;

// The driver device of the audio system inside a host: there is no sound
// card, the host calls once per block on its own audio thread with its own
// buffers. Every plug-in instance registers its process object here and
// gets a proxy, a driver device of its own whose graph device renders that
// process object; a host block goes to the proxy of the key it names.
//
// Threads: process runs on the host's audio thread and reads an immutable
// snapshot of the clients; everything else runs on the thread that
// configures the component, which swaps whole snapshots in and frees the old
// one once no block reads it.
class ZuPluginAudio : public ZuObject, public ZuAbstractAudio
{
public:
    ZuPluginAudio(ZuObject* owner, IAudioClient* client);
    ~ZuPluginAudio() override;

    // Registers a plug-in instance's process object (its host information
    // names the channels); the first becomes the primary client.
    void connectComponent(ZuAudioProcess* component);
    // Unregisters it: waits out a block of it that is running, then its
    // proxy goes.
    void removeClient(void* client);

    // Audio thread: one host block for the client key. A block longer than
    // the prepared block size renders in slices of that size; a key without
    // a proxy renders nothing and leaves the outputs alone.
    virtual void process(void* key, float** inputs, float** outputs, unsigned frames);
    // Audio thread: the proxy's input channel of that key while it renders.
    virtual float* clientInputBuffer(void* key, int channel);
    virtual void setInputLatency(int frames);
    virtual void setOutputLatency(int frames);

    // The host's block size and rate, which the buffers are prepared for.
    // Refused (false, nothing changed): a size below 1, a rate that is not a
    // finite number above 0. Call the rate setter by its qualified name: a
    // subclass answers the driver-device interface's setSampleRate itself.
    bool setBlockSize(int frames);
    bool setSampleRate(double rate) override;

    // ZuAbstractAudio
    bool isRunning() override;
    int inputLatency() override;
    int outputLatency() override;
    double samplePosition() override;
    double systemTime() override;
    void blockTime(double* samplePosition, double* systemTimeNs) override;

    // The first registered process object still registered, or null.
    ZuAudioProcess* primaryClient() const;
    // Registered keys, in key order.
    QList<void*> clients() const;
    ZuPluginAudioProxy* proxy(void* key) const;

protected:
    // For a subclass with an object name of its own.
    ZuPluginAudio(const QString& name, ZuObject* owner, IAudioClient* client);

private:
    struct Snapshot
    {
        void* primary = nullptr;
        std::vector<std::pair<void*, ZuPluginAudioProxy*>> clients;
    };

    // Publishes the map as the snapshot blocks read; frees the old one once
    // no block reads it.
    void publishClients();
    // Holds host blocks off (they render silence) while the buffers change.
    void beginReshape();
    void endReshape();

    QMap<void*, ZuPluginAudioProxy*> m_clients;
    ZuAudioProcess* m_primaryClient = nullptr;
    std::atomic<const Snapshot*> m_snapshot{nullptr};
    ZuReadEpoch m_readers;
    std::atomic<bool> m_reshaping{false};
    ZuBlockTime m_blockTime;
    std::atomic<int> m_inputLatency{0};
    std::atomic<int> m_outputLatency{0};
};
