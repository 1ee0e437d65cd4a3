/*
 * Renders one node of a pull-driven audio graph: a process asks the sources of its first port for
 * their blocks, sums them into its output and sends the result through a chain of inserts. The
 * render does not walk the editable lists but a source plan and an insert chain, which are rebuilt
 * whenever sources or inserts change. Such edits run between lock and unlock, which hold the
 * render off. The rest keeps bus types, block size and saved properties in step across the graph
 * and takes the node apart in a fixed order.
 */
#include "audio/zuaudioprocess.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/iaudioprocessobserver.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioport.h"
#include "audio/zuaudiorenderscope.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevice.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zupinnode.h"

#include <algorithm>

namespace {

constexpr double kFallbackSampleRate = 48000.0;
constexpr int kMeasurementSlots = 4;
constexpr int kPortZero = 0;

// Process-wide counter that spreads processes over the meter slots.
int s_measurementCounter = 0;

// Audio thread: the output holds what clearing it and copying the source
// into it would leave; a copy between equal layouts writes every sample,
// so only other layouts need the clear.
void assignFrom(ZuAudioBuffer* output, const ZuAudioBuffer* source)
{
    if (!source || source->busType() != output->busType())
        output->clear();
    output->copyFrom(source);
}


const QString kIdAttribute = QStringLiteral("iD");
const QString kXAttribute = QStringLiteral("x");
const QString kYAttribute = QStringLiteral("y");
const QString kBusTypeAttribute = QStringLiteral("busType");

} // namespace

ZuAudioProcess::ZuAudioProcess(ZuMediaDevice* device, ZuObject* owner)
    : ZuAudioProcess(QStringLiteral("ZuAudioProcess"), device, owner)
{
}

ZuAudioProcess::ZuAudioProcess(const QString& className, ZuMediaDevice* device, ZuObject* owner)
    : ZuBus(className, device, owner), IAudioNotifyReceiver(true)
{
    construct(device);
}

void ZuAudioProcess::construct(ZuMediaDevice* device)
{
    // The slots go round: with four of them, the counter values 0 to 3 give slots 0 to 3 and the
    // fifth process gets slot 0 again.
    measurementSlot = s_measurementCounter++ % kMeasurementSlots;
    m_audioSys = ZuAudioSys::instance();
    auto* port = new ZuAudioPort();
    port->ZuNodeBase::setName(QStringLiteral("Audio Input"));
    port->setIndex(0);
    m_ports.append(port);
    // Only the first port gets a renderer, because the source plan is built from that port alone.
    port->setRenderer(this);
    if (device)
        setName(device->name());
    const int frames = m_audioSys ? m_audioSys->blockSize() : 0;
    m_outputBuffer.allocate(frames, 0);
    // From here until detachFromGraph the pointer is set. Null means the process is taken apart,
    // which is why so many methods test it.
    m_output = &m_outputBuffer;
    m_blockSize = frames;
    if (m_audioSys) {
        m_audioSys->addReceiver(this);
        m_audioSys->retain();
        m_cycleCounter = m_audioSys->processCycleCounter();
    }
    // The load meter lives while processes that may measure exist.
    m_performanceDisplayer = ZuPerformanceDisplayer::instance();
    if (m_performanceDisplayer)
        m_performanceDisplayer->retain();
}

ZuAudioProcess::~ZuAudioProcess()
{
    // Does nothing when the process was detached earlier.
    detachFromGraph();
}

void ZuAudioProcess::detachFromGraph()
{
    // The first flag stops a repeated call, the second a call that comes back while the teardown
    // is still running, for instance through a loop of sources that delete each other.
    if (m_detached || m_detaching)
        return;
    m_detaching = true;
    // The inserts go first, while the ports and the output still exist, since unlinking them
    // rebuilds the chain.
    removeAllInserts(true);
    // There is no matching unlock: the process stays locked for the rest of its life.
    lock();
    if (m_performanceDisplayer) {
        m_performanceDisplayer->release();
        m_performanceDisplayer = nullptr;
    }
    if (m_audioSys) {
        m_audioSys->removeReceiver(this);
        m_cycleCounter = nullptr;
        m_audioSys->release();
        m_audioSys = nullptr;
    }
    // A source that sits in several ports is deleted once.
    QList<ZuAudioProcess*> owned;
    for (ZuAudioPort* port : qAsConst(m_ports)) {
        for (ZuAudioProcess* source : port->sources()) {
            // A source whose own teardown is running further up the call stack is left out, as it
            // is already on its way to being deleted.
            if (m_deletesSources && !owned.contains(source) && !source->m_detaching)
                owned.append(source);
        }
        // Emptying the port also refreshes the source plan, so the plan names none of these
        // sources by the time they are deleted below.
        port->removeAllSources();
    }
    qDeleteAll(owned);
    if (!m_ports.isEmpty())
        m_ports.first()->setRenderer(nullptr);
    qDeleteAll(m_ports);
    m_ports.clear();
    m_outputBuffer.freeChannels();
    m_output = nullptr;
    m_detached = true;
}

// Audio thread.
bool ZuAudioProcess::process()
{
    // When no new render is due, the caller gets the stored result and the output buffer is left
    // as it is.
    if (!needsProcessing())
        return m_hasOutput;
    return finishProcessing(mixSources());
}

// Audio thread.
bool ZuAudioProcess::mixSources()
{
    if (!m_output)
        return false;
    const bool chain = chainRuns();
    if (chain) {
        // The inserts arrive while the sources render.
        for (int i = 0; i < m_chainCount; ++i)
            prefetchRender(m_chain[i]);
    }
    const ZuAudioBuffer* input = renderInput();
    // Three outcomes are possible. Null means silence, with the output already cleared; m_output
    // means the mix already lies there; another pointer is the block of a single source that has
    // not been copied yet.
    if (input && input != m_output) {
        if (chain) {
            const ZuAudioBuffer* result = m_chainEnd->output();
            // Only a result of the same bus type is sure to overwrite every sample. With another
            // type, parts of the output could keep old content, so the input is copied in first.
            if (result && result->busType() == m_output->busType()) {
                // The chain's result overwrites the output, so the block is
                // not copied there first: the first insert reads it where
                // it lies.
                m_inPlaceInput = input;
                const bool has = runInsertChain(true);
                // The block belongs to a source and is lent for this run only.
                m_inPlaceInput = nullptr;
                return has;
            }
        } else if (input->standsInFor(*m_output)) {
            // Nothing runs after this copy: it is the last one.
            takeBlock(input);
            // This path skips runInsertChain, so the flag that process returns on a further call
            // in the same cycle is set here.
            m_hasOutput = true;
            return true;
        }
        m_output->copyFrom(input);
    }
    return runInsertChain(input != nullptr);
}

// Audio thread.
void ZuAudioProcess::takeBlock(const ZuAudioBuffer* block)
{
    m_output->copyFrom(block);
}

// Audio thread.
void ZuAudioProcess::prefetchRender(const ZuAudioProcess* process)
{
    // Addresses only, nothing read: the lines arrive while other work runs.
    __builtin_prefetch(process);
    // These members may lie on other cache lines than the start of the object.
    __builtin_prefetch(&process->m_lockState);
    __builtin_prefetch(&process->m_planCount);
}

// Audio thread.
bool ZuAudioProcess::chainRuns() const
{
    // While the chain runs, m_inChain is set, so an insert that pulls this process does not start
    // the chain a second time.
    return m_chainEnd && !m_inChain && m_insertsActive.load();
}

// Audio thread.
const ZuAudioBuffer* ZuAudioProcess::renderInput()
{
    if (!m_output)
        return nullptr;
    bool has = false;
    bool summing = false;
    const ZuAudioBuffer* first = nullptr;
    ZuAudioProcess* const* sources = m_plan;
    const int count = m_planCount;
    // Every source is rendered, even after one has produced audio, but nothing is copied until a
    // second audible source turns up. With an audible, a silent and another audible source, the
    // first block is only remembered, the second source is skipped, and at the third the first
    // block is copied to the output and the third added to it.
    for (int i = 0; i < count; ++i) {
        ZuAudioProcess* source = sources[i];
        // The next source arrives while this one renders.
        if (i + 1 < count)
            prefetchRender(sources[i + 1]);
        if (!source->process())
            continue;
        if (!has) {
            has = true;
            first = source->block();
            continue;
        }
        if (!summing) {
            assignFrom(m_output, first);
            summing = true;
        }
        m_output->addFrom(source->block());
    }
    if (!has) {
        // Cleared so that silence, not the previous block, is left in the output.
        m_output->clear();
        return nullptr;
    }
    if (summing)
        return m_output;
    // A single block that can stand in for the output is handed on without a copy; the caller
    // copies it if it has to.
    if (first && first->standsInFor(*m_output))
        return first;
    assignFrom(m_output, first);
    return m_output;
}

// Audio thread.
bool ZuAudioProcess::runChain(bool has, bool onlyWhenActive)
{
    // Stored before the chain runs: the first insert pulls this process, and process then answers
    // with this flag for the dry block.
    m_hasOutput = has;
    if (!m_inChain && (!onlyWhenActive || m_insertsActive.load())) {
        m_inChain = true;
        // Starting at the end is enough, because each insert pulls the one before it and the first
        // one pulls this process. This needs a chain end that is not null.
        has = m_chainEnd->process();
        // A silent chain end leaves silence, not this process's dry block.
        const ZuAudioBuffer* result = m_chainEnd->output();
        if (has && result && result->standsInFor(*m_output))
            takeBlock(result);
        else if (has)
            m_output->copyFrom(result);
        else
            m_output->clear();
        // Taken over from the chain end, whose block is now this process's output.
        m_repeatCall = m_chainEnd->isRepeatCall();
        m_inChain = false;
    }
    return has;
}

// Audio thread.
int ZuAudioProcess::blockSize() const
{
    // A host block shorter than the prepared size renders only its frames.
    const int slice = ZuAudioBuffer::renderFrames();
    // With 512 prepared frames a slice of 128 gives 128, while a slice of 0 or of 1024 gives 512.
    return slice > 0 && slice < m_blockSize ? slice : m_blockSize;
}

// Audio thread.
double ZuAudioProcess::sampleRate() const
{
    return m_audioSys ? m_audioSys->sampleRate() : kFallbackSampleRate;
}

void ZuAudioProcess::lock()
{
    // A count rather than a flag, so locked edits can nest, as when addSource calls setBusType. It
    // is raised before the wait, so that a render starting meanwhile already sees it.
    m_lockState.fetch_add(1);
    // A call from inside a render would wait for itself, so it only raises the count.
    if (ZuAudioRenderScope::isRendering())
        return;
    // Renders that began before the lock are waited for; later ones see it.
    // No time limit: returning while a render still reads this process
    // would let the caller change it under the render.
    ZuAudioRenderScope::waitForRunningRenders();
}

void ZuAudioProcess::unlock()
{
    int depth = m_lockState.load();
    // Stops at zero, so an unlock without a lock changes nothing. A failed exchange reloads the
    // depth and the loop tries again.
    while (depth > 0 && !m_lockState.compare_exchange_weak(depth, depth - 1)) {
    }
}

// Audio thread.
bool ZuAudioProcess::isRepeatCall() const
{
    return m_repeatCall;
}

void ZuAudioProcess::setBlocked(bool blocked)
{
    m_blocked.store(blocked);
}

void ZuAudioProcess::idleWork() {}

// Audio thread.
float* ZuAudioProcess::channelForPin(ZuPinNode* pin)
{
    if (!pin || pin->direction() != kBusDirectionInput || !m_output)
        return nullptr;
    return m_output->channel(pin->channel());
}

// The slot is filled, enabled and the whole chain relinked under one lock, so the render meets the
// old chain or the new one but no half-linked state. The insert is not retained.
void ZuAudioProcess::setInsert(ZuAudioProcess* insert, int slot)
{
    if (slot < 0 || slot >= kInsertSlots)
        return;
    lock();
    m_inserts[slot] = insert;
    m_insertEnabled[slot] = true;
    rebuildInsertChain();
    unlock();
}

void ZuAudioProcess::removeInsertAt(int slot, bool deleteIt)
{
    if (slot < 0 || slot >= kInsertSlots || !m_inserts[slot])
        return;
    removeInsert(m_inserts[slot], deleteIt);
}

// Empties the first slot that holds the insert; the other slots are cleared only when it is
// deleted. Deleting takes both the argument and the m_deletesInserts setting.
void ZuAudioProcess::removeInsert(ZuAudioProcess* insert, bool deleteIt)
{
    if (!insert)
        return;
    lock();
    for (int slot = 0; slot < kInsertSlots; ++slot) {
        if (m_inserts[slot] != insert)
            continue;
        // Only the first insert of the chain has this process as a source; the others are linked
        // to their neighbour.
        if (insert->sources(kPortZero).contains(this))
            insert->removeSource(this, -1);
        m_inserts[slot] = nullptr;
        m_insertEnabled[slot] = false;
        if (m_deletesInserts && deleteIt) {
            // No other slot may keep the deleted insert.
            for (int other = 0; other < kInsertSlots; ++other) {
                if (m_inserts[other] == insert) {
                    m_inserts[other] = nullptr;
                    m_insertEnabled[other] = false;
                }
            }
            delete insert;
        }
        break;
    }
    // Until this rebuild the chain can still name the removed insert; the lock keeps the render
    // away from it meanwhile.
    rebuildInsertChain();
    unlock();
}

void ZuAudioProcess::removeAllInserts(bool deleteIt)
{
    for (int slot = 0; slot < kInsertSlots; ++slot) {
        if (m_inserts[slot])
            removeInsert(m_inserts[slot], deleteIt);
    }
}

// Disabled inserts are listed too. Empty slots leave no gap, so an index in this list is not a
// slot number.
QList<ZuAudioProcess*> ZuAudioProcess::inserts() const
{
    QList<ZuAudioProcess*> list;
    for (ZuAudioProcess* insert : m_inserts) {
        if (insert)
            list.append(insert);
    }
    return list;
}

void ZuAudioProcess::setInsertsActive(bool active)
{
    // The chain stays linked and only the atomic flag changes, so no lock is needed and the render
    // picks it up when it next reads the flag.
    m_insertsActive.store(active);
}

void ZuAudioProcess::setInsertEnabled(int slot, bool enabled)
{
    if (slot < 0 || slot >= kInsertSlots)
        return;
    lock();
    if (m_insertEnabled[slot] != enabled) {
        m_insertEnabled[slot] = enabled;
        rebuildInsertChain();
    }
    unlock();
}

bool ZuAudioProcess::insertEnabled(int slot) const
{
    return slot >= 0 && slot < kInsertSlots && m_insertEnabled[slot];
}

// Links from the last slot to the first, because every insert pulls the one before it. With insert
// A in a lower slot and B in a higher one, B becomes the chain end, A becomes B's source, and this
// process becomes A's source. With no enabled insert the chain end stays null. Callers hold the
// lock.
void ZuAudioProcess::rebuildInsertChain()
{
    m_chainEnd = nullptr;
    m_chainCount = 0;
    ZuAudioProcess* previous = nullptr;
    for (int slot = kInsertSlots - 1; slot >= 0; --slot) {
        ZuAudioProcess* insert = m_inserts[slot];
        if (!insert)
            continue;
        // Old links are dropped for disabled inserts as well, so a bypassed one no longer pulls
        // anything.
        insert->removeAllSources(-1);
        if (!m_insertEnabled[slot])
            continue;
        if (previous)
            previous->addSource(insert, false, kPortZero);
        else
            m_chainEnd = insert;
        previous = insert;
    }
    if (previous)
        previous->addSource(this, false, kPortZero);
    // The same inserts in the order the audio passes them, for the prefetch in mixSources.
    for (int slot = 0; slot < kInsertSlots; ++slot) {
        if (m_inserts[slot] && m_insertEnabled[slot])
            m_chain[m_chainCount++] = m_inserts[slot];
    }
}

void ZuAudioProcess::setBusType(int busType, int channels)
{
    if (!m_output)
        return;
    // The render reads the output's shape: a document's layout or a bus's
    // pins may reshape a process that is playing.
    lock();
    m_output->setBusType(busType, channels);
    unlock();
}

void ZuAudioProcess::adaptBusType()
{
    // Ends the recursion when the graph contains a loop.
    if (m_adapting)
        return;
    m_adapting = true;
    int widest = 0;
    for (ZuAudioPort* port : qAsConst(m_ports)) {
        const QList<ZuAudioProcess*> sources = port->sources();
        for (ZuAudioProcess* source : sources) {
            // The sources adapt first, so a wide layout far upstream travels down to this process
            // in one call.
            source->adaptBusType();
            if (source->output())
                widest = std::max(widest, source->outputChannelCount());
        }
    }
    // Widen only; the real count keeps a source above 64 channels audible.
    if (m_output && m_output->channelCount() < widest) {
        lock();
        setBusType(busTypeForChannelCount(widest), widest);
        unlock();
    }
    m_adapting = false;
}

int ZuAudioProcess::outputChannelCount() const
{
    return m_output ? m_output->channelCount() : 0;
}

// A source that sits in two ports is counted twice.
int ZuAudioProcess::sourceChannelCount() const
{
    int sum = 0;
    for (ZuAudioPort* port : m_ports) {
        for (ZuAudioProcess* source : port->sources())
            sum += source->outputChannelCount();
    }
    return sum;
}

void ZuAudioProcess::setInputLatencyCompensated(bool on) { m_inputLatencyCompensated = on; }
void ZuAudioProcess::setOutputLatencyCompensated(bool on) { m_outputLatencyCompensated = on; }
bool ZuAudioProcess::inputLatencyCompensated() const { return m_inputLatencyCompensated; }
bool ZuAudioProcess::outputLatencyCompensated() const { return m_outputLatencyCompensated; }

void ZuAudioProcess::setObserver(IAudioProcessObserver* observer)
{
    m_observer = observer;
    // An observer set while notices are off is told of the process later, when setObserverActive
    // turns them on.
    if (m_observer && m_observerActive)
        m_observer->processAttached(this);
}

void ZuAudioProcess::clearObserver()
{
    if (m_observer && m_observerActive)
        m_observer->processDetached(this);
    m_observer = nullptr;
}

IAudioProcessObserver* ZuAudioProcess::observer() const
{
    return m_observer;
}

void ZuAudioProcess::setObserverActive(bool active)
{
    if (m_observer && active != m_observerActive) {
        if (active)
            m_observer->processAttached(this);
        else
            m_observer->processDetached(this);
    }
    // Stored even without an observer, so one that is set later is told at once.
    m_observerActive = active;
}

int ZuAudioProcess::x() const { return m_x; }
void ZuAudioProcess::setX(int x) { m_x = x; }
int ZuAudioProcess::y() const { return m_y; }
void ZuAudioProcess::setY(int y) { m_y = y; }
int ZuAudioProcess::iD() const { return m_iD; }
void ZuAudioProcess::setID(int id) { m_iD = id; }

QList<ZuAudioPort*> ZuAudioProcess::ports() const
{
    return m_ports;
}

// Copies the first port's list into a flat array for the render. Up to kInlinePlanSources entries
// fit into the object itself; a longer list gets a heap block.
void ZuAudioProcess::refreshSourcePlan()
{
    // Under this process's lock, which holds the render off: the old plan
    // is freed here, never by the render.
    const QList<ZuAudioProcess*> sources = m_ports.isEmpty() ? QList<ZuAudioProcess*>() : m_ports.first()->sources();
    const int count = sources.size();
    std::unique_ptr<ZuAudioProcess*[]> block;
    if (count > kInlinePlanSources) {
        block.reset(new ZuAudioProcess*[size_t(count)]);
        std::copy(sources.cbegin(), sources.cend(), block.get());
        m_plan = block.get();
    } else {
        std::copy(sources.cbegin(), sources.cend(), m_planInline);
        m_plan = m_planInline;
    }
    // After the swap the local pointer owns the previous heap plan, which is freed on return, when
    // m_plan already points to the new one. A switch to the inline array drops the old block the
    // same way.
    m_planBlock.swap(block);
    m_planCount = count;
}

void ZuAudioProcess::addSource(ZuAudioProcess* source, bool adoptBusType, int port)
{
    // Null, the process itself and a port that does not exist are refused without a signal. So is
    // a source already in this port, although it may also sit in another one.
    if (!source || source == this || port < 0 || port >= m_ports.size())
        return;
    ZuAudioPort* target = m_ports.at(port);
    if (target->sources().contains(source))
        return;
    lock();
    target->addSource(source);
    if (adoptBusType) {
        ZuAudioBuffer* theirs = source->output();
        // Only the bus type is taken over here; the adaptBusType call that follows widens the
        // output if the sources have more channels.
        setBusType(theirs ? theirs->busType() : kBusTypeNone, 0);
    }
    adaptBusType();
    unlock();
    // Emitted after this function's own unlock, so it does not hold the render off while receivers
    // run.
    emit sourceAddedSignal(this, source);
}

void ZuAudioProcess::removeSource(ZuAudioProcess* source, int port)
{
    if (!source || source == this)
        return;
    if (port >= 0) {
        removeSourceFromPort(source, port, true);
        return;
    }
    // Once deleted, the source only leaves the later ports' lists.
    bool deleted = false;
    // The call stands left of the "or", so every port is visited even after the source was
    // deleted.
    for (int p = 0; p < m_ports.size(); ++p)
        deleted = removeSourceFromPort(source, p, !deleted) || deleted;
}

bool ZuAudioProcess::removeSourceFromPort(ZuAudioProcess* source, int port, bool mayDelete)
{
    if (port >= m_ports.size() || !m_ports.at(port)->sources().contains(source))
        return false;
    lock();
    m_ports.at(port)->removeSource(source);
    // Runs after the source has left the port and before it may be deleted, as adapting calls into
    // the remaining sources.
    adaptBusType();
    // A source that is already being torn down is not deleted twice.
    ZuAudioProcess* reported = source;
    if (m_deletesSources && mayDelete && !source->m_detaching) {
        delete source;
        reported = nullptr;
    } else if (!mayDelete) {
        // The source was deleted at an earlier port, so the signal must not carry its pointer.
        reported = nullptr;
    }
    unlock();
    emit sourceRemovedSignal(this, reported);
    // True tells removeSource that the object is gone. A source spared because its teardown is
    // running gives false.
    return reported == nullptr && m_deletesSources;
}

void ZuAudioProcess::removeAllSources(int port)
{
    if (port < 0) {
        for (int p = 0; p < m_ports.size(); ++p)
            removeAllSources(p);
        return;
    }
    if (port >= m_ports.size())
        return;
    // The -1 removes each source from all ports, so emptying one port also takes its sources out
    // of the others. The loop ends because addSource lets in neither null nor the process itself,
    // which removeSource would leave in place.
    while (!m_ports.at(port)->sources().isEmpty())
        removeSource(m_ports.at(port)->sources().first(), -1);
    adaptBusType();
}

int ZuAudioProcess::sourceCount(int port) const
{
    // The sum over all ports counts a source once for each port it sits in.
    if (port < 0) {
        int sum = 0;
        for (ZuAudioPort* p : m_ports)
            sum += p->sourceCount();
        return sum;
    }
    return port < m_ports.size() ? m_ports.at(port)->sourceCount() : 0;
}

QList<ZuAudioProcess*> ZuAudioProcess::sources(int port) const
{
    if (port < 0 || port >= m_ports.size())
        return {};
    return m_ports.at(port)->sources();
}

bool ZuAudioProcess::hasSource(ZuAudioProcess* source) const
{
    for (ZuAudioPort* port : m_ports) {
        if (port->sources().contains(source))
            return true;
    }
    return false;
}

void ZuAudioProcess::disconnectSource(ZuAudioProcess* source)
{
    if (source != this)
        removeSource(source, -1);
}

void ZuAudioProcess::setDeletesSources(bool deletes) { m_deletesSources = deletes; }
void ZuAudioProcess::setDeletesInserts(bool deletes) { m_deletesInserts = deletes; }

void ZuAudioProcess::audioSettingsChanged()
{
    if (!m_audioSys)
        return;
    // Each setting is compared with the last one seen, so a notice that changes neither runs no
    // handler.
    if (m_audioSys->blockSize() != m_knownBlockSize) {
        m_knownBlockSize = m_audioSys->blockSize();
        blockSizeChanged();
    }
    if (m_audioSys->sampleRate() != m_sampleRate) {
        m_sampleRate = m_audioSys->sampleRate();
        sampleRateChanged();
    }
}

void ZuAudioProcess::blockSizeChanged()
{
    // A graph with a loop would otherwise pass the notice round forever.
    if (m_reshaping || !m_audioSys)
        return;
    m_reshaping = true;
    // Recorded here as well, because sources are called directly from the loop below. Their own
    // settings notice then finds no difference and does not pass the change round again.
    m_knownBlockSize = m_audioSys->blockSize();
    if (m_output)
        m_output->setFrameCount(m_knownBlockSize);
    m_blockSize = m_knownBlockSize;
    for (ZuAudioPort* port : qAsConst(m_ports)) {
        const QList<ZuAudioProcess*> sources = port->sources();
        for (ZuAudioProcess* source : sources)
            source->blockSizeChanged();
    }
    m_reshaping = false;
}

void ZuAudioProcess::sampleRateChanged()
{
    if (m_audioSys)
        m_sampleRate = m_audioSys->sampleRate();
}

void ZuAudioProcess::setBlockSize(int frames)
{
    // Changes only the frame count that blockSize reports; the output buffer keeps its size.
    m_blockSize = frames;
}

void ZuAudioProcess::setName(const QString& name)
{
    ZuNodeBase::setName(name);
    measurementLabel = name;
}

bool ZuAudioProcess::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuBus::writeProperties(element, properties);
    writeIntAttribute(properties, kIdAttribute, m_iD);
    writeIntAttribute(properties, kXAttribute, m_x);
    writeIntAttribute(properties, kYAttribute, m_y);
    // Only the bus type is saved, not the channel count; readProperties passes 0 channels when it
    // restores the type.
    writeIntAttribute(properties, kBusTypeAttribute, m_output ? m_output->busType() : kBusTypeNone);
    return true;
}

bool ZuAudioProcess::readProperties(const QDomElement& element, const QDomElement& properties)
{
    ZuBus::readProperties(element, properties);
    measurementLabel = nodeName();
    // Documents written before the attributes moved to the properties
    // element carry them on the node element.
    const auto read = [&](const QString& name, int fallback) {
        // The element is chosen for each attribute on its own, so a document may hold some in one
        // place and some in the other.
        const QDomElement& holder = properties.hasAttribute(name) ? properties : element;
        return readIntAttribute(holder, name, fallback);
    };
    m_iD = read(kIdAttribute, 0);
    m_x = read(kXAttribute, 0);
    m_y = read(kYAttribute, 0);
    // A document without a bus type keeps the present one, whereas a missing id or position
    // becomes 0.
    const int current = m_output ? m_output->busType() : kBusTypeNone;
    setBusType(read(kBusTypeAttribute, current), 0);
    return true;
}

ZuAudioBuffer* ZuAudioProcess::output() const { return m_output; }

float* ZuAudioProcess::outputChannel(int i) const
{
    return m_output ? m_output->channel(i) : nullptr;
}

float** ZuAudioProcess::channelData() const
{
    return m_output ? m_output->channels() : nullptr;
}

void ZuAudioProcess::clearOutput()
{
    if (m_output)
        m_output->clear();
}

void ZuAudioProcess::copyOutputFrom(ZuAudioProcess* other)
{
    // Without an output on this side, or without another process, the call leaves everything as it
    // is.
    if (m_output && other)
        m_output->copyFrom(other->output());
}

ZuAudioSys* ZuAudioProcess::audioSys() const { return m_audioSys; }
ZuPerformanceDisplayer* ZuAudioProcess::performanceDisplayer() const { return m_performanceDisplayer; }
bool ZuAudioProcess::hasOutput() const { return m_hasOutput; }
// Holds only until the next chain run, which overwrites the flag with that of the chain end.
void ZuAudioProcess::setRepeatCall(bool repeat) { m_repeatCall = repeat; }
