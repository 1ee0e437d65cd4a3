#pragma once

#include "audio/zutransporttimerecord.h"
#include "plugins/host/plugprocesscontext.h"
#include "plugins/host/plugprocessdata.h"
#include "plugins/host/plugprocesssetup.h"
#include "plugins/host/zupluginprocess.h"

#include <atomic>
#include <mutex>

class ZuAudioBuffer;
class ZuMidiEvent;
class ZuMox3Plugin;

namespace Tarvik {
namespace Mox {
class EventList;
class ParameterChanges;
} // namespace Mox
} // namespace Tarvik

// Runs one hosted Mox plug-in in the audio graph: once per cycle it hands
// the sources' block, the MIDI events and parameter changes queued since
// the last block and the transport state to the plug-in, and replaces the
// block with the plug-in's output. The node made it and ends it.
class ZuMox3PlugProcess : public ZuPluginProcess
{
    Q_OBJECT

public:
    static constexpr int kEventCapacity = 50;
    static constexpr int kParameterQueues = 2080;

    // GUI thread. With a live node: prepares the buses and switches the
    // plug-in on. Without one the process stays orphaned.
    explicit ZuMox3PlugProcess(ZuMox3Plugin* node);
    // Frees what it owns; does not switch the plug-in off.
    ~ZuMox3PlugProcess() override;

    // Audio thread: never waits. The plug-in is called once per cycle,
    // never while the process is locked or the node is gone.
    bool process() override;

    // GUI thread: an active plug-in is switched off and on around the change.
    void blockSizeChanged() override;
    void sampleRateChanged() override;

    // Any thread: queues notes and pressure as events, mapped controllers,
    // channel pressure and pitch bend as parameter changes, for the next
    // block. Beyond kEventCapacity events the rest is dropped.
    void queueMidiEvent(ZuMidiEvent* event);

    // GUI thread, the node's end: locks the process (it never calls the
    // plug-in again), switches the plug-in off and forgets the node.
    void detachNode();

    bool isActive() const { return m_active; }
    // What the plug-in was last given; read while the process is locked or
    // between blocks.
    const Tarvik::Mox::PlugProcessSetup& processSetup() const { return m_processSetup; }
    const Tarvik::Mox::PlugProcessData& processData() const { return m_processData; }
    const Tarvik::Mox::PlugProcessContext& processContext() const { return m_processContext; }
    // The block handed to the plug-in; the input buses point into it.
    const ZuAudioBuffer* pluginInput() const { return m_pluginInput; }
    // Guards the incoming lists; whoever holds it delays the queued input
    // by a block, never the audio thread.
    std::mutex& queueMutex() { return m_queueMutex; }

private:
    void prepareBuses();
    void freeBuses();
    void takeAudioSettings();
    void activate();
    void deactivate();
    // Takes the process lock unless this process already holds it.
    void holdLocked();
    // Whether a settings change is to switch an active plug-in off and on;
    // a process whose node is gone stays locked instead.
    bool needsRestart();
    // Audio thread.
    void moveQueuedInput();
    void fillContext(const ZuTransportTimeRecord& record);
    void queueControllerChange(int channel, int controller, double value, int sampleOffset);

    std::mutex m_queueMutex;
    Tarvik::Mox::PlugProcessSetup m_processSetup;
    Tarvik::Mox::PlugProcessData m_processData;
    Tarvik::Mox::PlugProcessContext m_processContext;
    // Incoming lists are filled under the queue mutex; the audio thread
    // swaps them with the block lists under the same mutex.
    Tarvik::Mox::EventList* m_incomingEvents = nullptr;
    Tarvik::Mox::EventList* m_blockEvents = nullptr;
    Tarvik::Mox::ParameterChanges* m_incomingChanges = nullptr;
    Tarvik::Mox::ParameterChanges* m_blockChanges = nullptr;
    ZuAudioBuffer* m_pluginInput = nullptr;
    ZuAudioBuffer* m_pluginOutput = nullptr;
    Tarvik::Mox::PlugAudioBuffers* m_inputBuses = nullptr;
    Tarvik::Mox::PlugAudioBuffers* m_outputBuses = nullptr;
    std::atomic<ZuMox3Plugin*> m_node{nullptr};
    ZuTransportTimeRecord m_timeRecord;
    double m_sampleRate = 0.0;
    int m_pluginBlockSize = 0;
    int m_inputBusCount = 0;
    int m_outputBusCount = 0;
    bool m_active = false;
    // This process holds the lock it took at deactivation.
    bool m_held = false;
};
