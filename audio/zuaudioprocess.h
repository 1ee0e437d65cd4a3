#pragma once

#include "audio/driver/iaudionotifyreceiver.h"
#include "audio/izuaudiosource.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiorenderscope.h"
#include "audio/zubus.h"
#include "framework/iperformancemeasurement.h"

#include <QList>

#include <atomic>
#include <cstdint>
#include <memory>

class IAudioProcessObserver;
class ZuAudioPort;
class ZuAudioSys;
class ZuPerformanceDisplayer;
class ZuPinNode;

// A node of the audio graph. It pulls: process renders one block into the
// output buffer at most once per processing cycle, by asking its port-0
// sources for theirs and mixing them, then runs up to 16 inserts chained
// behind its own output. Graph edits on the GUI thread take the process
// lock, which the audio thread never waits for: a locked process renders
// nothing in that cycle.
class ZuAudioProcess : public ZuBus,
                       public IPerformanceMeasurement,
                       public IZuAudioSource,
                       public IAudioNotifyReceiver
{
    Q_OBJECT

public:
    static constexpr int kInsertSlots = 16;
    // Sources a process holds without a block of their own.
    static constexpr int kInlinePlanSources = 2;

    explicit ZuAudioProcess(ZuMediaDevice* device = nullptr, ZuObject* owner = nullptr);
    ~ZuAudioProcess() override;

    // Audio thread: the once-per-cycle gate around a render (inline below:
    // every process passes it once or twice a block).
    bool needsProcessing();
    bool finishProcessing(bool hasOutput);
    // Audio thread: renders this cycle's block; whether the output holds audio.
    virtual bool process();
    // Audio thread: mixes the port-0 sources, then runs the insert chain.
    virtual bool mixSources();
    // Audio thread as well.
    virtual int blockSize() const;
    virtual double sampleRate() const;

    // GUI thread: holds the audio thread off this process; returns once no
    // render that may read it is running. Never call it while rendering.
    virtual void lock();
    virtual void unlock();
    // Audio thread: the last call found this cycle already rendered.
    virtual bool isRepeatCall() const;
    // While blocked the process renders nothing.
    virtual void setBlocked(bool blocked);
    // Mixer thread: non-real-time work; nothing here.
    virtual void idleWork();
    // Audio thread: the output channel of an input-bus pin, else null.
    virtual float* channelForPin(ZuPinNode* pin);

    // Inserts: slots 0 to 15, chained from the lowest enabled slot upward.
    virtual void setInsert(ZuAudioProcess* insert, int slot);
    virtual void removeInsertAt(int slot, bool deleteIt);
    virtual void removeInsert(ZuAudioProcess* insert, bool deleteIt);
    virtual void removeAllInserts(bool deleteIt);
    virtual QList<ZuAudioProcess*> inserts() const;
    virtual void setInsertsActive(bool active);
    virtual void setInsertEnabled(int slot, bool enabled);
    virtual bool insertEnabled(int slot) const;

    // Output layout, under the process lock: set directly, or widened to the
    // widest source.
    virtual void setBusType(int busType, int channels);
    virtual void adaptBusType();
    virtual int outputChannelCount() const;
    virtual int sourceChannelCount() const;

    // Latency marks read by a recording channel from its input process.
    virtual void setInputLatencyCompensated(bool on);
    virtual void setOutputLatencyCompensated(bool on);
    virtual bool inputLatencyCompensated() const;
    virtual bool outputLatencyCompensated() const;

    // Observer, told of attach and detach while active.
    virtual void setObserver(IAudioProcessObserver* observer);
    virtual void clearObserver();
    virtual IAudioProcessObserver* observer() const;
    virtual void setObserverActive(bool active);

    // Position, persisted only.
    virtual int x() const;
    virtual void setX(int x);
    virtual int y() const;
    virtual void setY(int y);

    virtual QList<ZuAudioPort*> ports() const;
    virtual void rebuildInsertChain();
    // Not the audio thread, under the process lock: remakes the array of
    // port-0 sources the render walks. Port 0 calls it after each edit.
    void refreshSourcePlan();

    // IZuAudioSource (GUI thread)
    void addSource(ZuAudioProcess* source, bool adoptBusType = false, int port = 0) override;
    void removeSource(ZuAudioProcess* source, int port = -1) override;
    void removeAllSources(int port = -1) override;
    int sourceCount(int port = -1) const override;
    QList<ZuAudioProcess*> sources(int port = 0) const override;
    bool hasSource(ZuAudioProcess* source) const override;
    void disconnectSource(ZuAudioProcess* source) override;
    void setDeletesSources(bool deletes) override;
    void setDeletesInserts(bool deletes) override;

    // IAudioNotifyReceiver (GUI thread)
    void audioSettingsChanged() override;
    void blockSizeChanged() override;
    void sampleRateChanged() override;
    void setBlockSize(int frames) override;

    // Node: the name is also the meter label; "iD", "x", "y", "busType".
    void setName(const QString& name) override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

    // Output access.
    ZuAudioBuffer* output() const;
    float* outputChannel(int i) const;
    float** channelData() const;
    void clearOutput();
    void copyOutputFrom(ZuAudioProcess* other);
    int iD() const;
    void setID(int id);

    // First step of destruction: leaves the audio system and deletes the
    // ports (and the sources, when it owns them); ends locked.
    void detachFromGraph();

signals:
    void sourceAddedSignal(ZuAudioProcess* process, ZuAudioProcess* source);
    // The source is null when it was deleted.
    void sourceRemovedSignal(ZuAudioProcess* process, ZuAudioProcess* source);
    void processNameChanged(ZuAudioProcess* process);

protected:
    // For derived processes that carry their own class name.
    ZuAudioProcess(const QString& className, ZuMediaDevice* device, ZuObject* owner);

    ZuAudioSys* audioSys() const;
    // The load meter held since construction, or null.
    ZuPerformanceDisplayer* performanceDisplayer() const;
    bool hasOutput() const;
    // Audio thread: renders the port-0 sources. With one source that has
    // output in this output's layout and length, answers that source's
    // block to be read in place; with several, their sum in the output.
    // Null, with the output silent, when no source has output. While a
    // process's inserts run, its block may still lie in its own input's
    // buffer, so inserts read their input through this call.
    const ZuAudioBuffer* renderInput();
    // Audio thread: runs the insert chain behind the output holding has (only
    // while inserts are active, unless told otherwise); whether the output
    // holds audio afterwards. Most processes have no chain: that answer is
    // inline.
    bool runInsertChain(bool has, bool onlyWhenActive = true)
    {
        if (!m_chainEnd) {
            m_hasOutput = has;
            return has;
        }
        return runChain(has, onlyWhenActive);
    }
    // Audio thread: the last copy of a render into the output, of a block in
    // the output's layout or of the insert chain's result. A strip applies
    // its gains in this pass.
    virtual void takeBlock(const ZuAudioBuffer* block);
    void setRepeatCall(bool repeat);

private:
    void construct(ZuMediaDevice* device);
    // Audio thread: this cycle's block for the processes that read it.
    const ZuAudioBuffer* block() const { return m_inPlaceInput ? m_inPlaceInput : m_output; }
    // Audio thread: whether the insert chain runs behind this render.
    bool chainRuns() const;
    // Audio thread: runInsertChain with a chain.
    bool runChain(bool has, bool onlyWhenActive);
    // Audio thread: asks the cache for the lines a render of the process
    // reads first (its vtable pointer and the render's members), which the
    // block's samples have pushed out since the last block.
    static void prefetchRender(const ZuAudioProcess* process);
    // Returns whether the source is gone (deleted now or before).
    bool removeSourceFromPort(ZuAudioProcess* source, int port, bool mayDelete);

    // What a render reads, together: a render visits every process of the
    // graph once per block, and each cache line it touches costs.
    // Lock depth of the edits holding the process off the render.
    std::atomic<int> m_lockState{0};
    std::atomic<bool> m_blocked{false};
    std::atomic<bool> m_insertsActive{true};
    bool m_hasOutput = false;
    bool m_repeatCall = false;
    bool m_inChain = false;
    std::int64_t m_lastCycle = -1;
    // The audio system's cycle counter, read by the gate without a call.
    const std::atomic<std::int64_t>* m_cycleCounter = nullptr;
    ZuAudioSys* m_audioSys = nullptr;
    ZuAudioBuffer* m_output = nullptr;
    ZuPerformanceDisplayer* m_performanceDisplayer = nullptr;
    // While the inserts run: the input block they read instead of the output.
    const ZuAudioBuffer* m_inPlaceInput = nullptr;
    ZuAudioProcess* m_chainEnd = nullptr;
    // The enabled inserts in chain order, prepared with the chain.
    int m_chainCount = 0;
    ZuAudioProcess* m_chain[kInsertSlots] = {};
    // Port 0's sources as one array: the few of most processes inline,
    // more in a block of their own.
    ZuAudioProcess* const* m_plan = m_planInline;
    int m_planCount = 0;
    int m_blockSize = 0;
    ZuAudioProcess* m_planInline[kInlinePlanSources] = {};
    // The output lies in the process itself, so a render reaches its shape
    // and channel pointers without another block; null once detached.
    ZuAudioBuffer m_outputBuffer;
    std::unique_ptr<ZuAudioProcess*[]> m_planBlock;

    ZuAudioProcess* m_inserts[kInsertSlots] = {};
    QList<ZuAudioPort*> m_ports;
    double m_sampleRate = 0.0;
    int m_knownBlockSize = 0;
    int m_x = 0;
    int m_y = 0;
    int m_iD = 0;
    IAudioProcessObserver* m_observer = nullptr;
    bool m_insertEnabled[kInsertSlots] = {};
    bool m_deletesSources = false;
    bool m_deletesInserts = true;
    bool m_inputLatencyCompensated = false;
    bool m_outputLatencyCompensated = false;
    bool m_observerActive = false;
    bool m_adapting = false;
    bool m_reshaping = false;
    bool m_detaching = false;
    bool m_detached = false;
};

// Audio thread.
inline bool ZuAudioProcess::needsProcessing()
{
    // The render counts as running before it looks at the lock: an edit
    // that locks later either finds this render to wait for or is seen here
    // (both sides are sequentially consistent), so no per-process flag is
    // needed and a render takes no atomic write per process.
    ZuAudioRenderScope::enter();
    if (m_lockState.load() != 0 || m_blocked.load()) {
        ZuAudioRenderScope::leave();
        m_hasOutput = false;
        return false;
    }
    const std::int64_t cycle = m_cycleCounter ? m_cycleCounter->load() : 0;
    if (cycle == m_lastCycle) {
        ZuAudioRenderScope::leave();
        m_repeatCall = true;
        return false;
    }
    m_hasOutput = false;
    m_repeatCall = false;
    m_lastCycle = cycle;
    return true;
}

// Audio thread.
inline bool ZuAudioProcess::finishProcessing(bool hasOutput)
{
    m_hasOutput = hasOutput;
    ZuAudioRenderScope::leave();
    return hasOutput;
}
