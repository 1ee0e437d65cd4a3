/*
 * Simulates MIDI ports in memory from a configurable setup. Messages injected from outside, or
 * written to an output when the setup is wired, go into a queue that a worker thread empties,
 * delivering each to the handle open on that input; written bytes are also recorded per output.
 * The static calls reach the latest live instance under the global mutex, which is taken before an
 * instance's own mutexes and must not be requested while holding one of those.
 */
#include "platform/zumidiloopbackports.h"

namespace {

std::mutex g_mutex;
ZuMidiLoopbackPorts::Setup g_setup;
ZuMidiLoopbackPorts* g_live = nullptr;

int portName(const QVector<ZuMidiLoopbackPorts::Port>& ports, int id, QString* name)
{
    if (id < 0 || id >= ports.size())
        return ZuMidiPorts::kBadId;
    // An existing port set to fail answers kFailed, which callers can tell from the kBadId of an
    // id outside the list.
    if (ports[id].nameFails)
        return ZuMidiPorts::kFailed;
    if (name)
        *name = ports[id].name;
    return ZuMidiPorts::kOk;
}

} // namespace

void ZuMidiLoopbackPorts::setSetup(const Setup& setup)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_setup = setup;
}

ZuMidiLoopbackPorts::Setup ZuMidiLoopbackPorts::setup()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_setup;
}

bool ZuMidiLoopbackPorts::inject(int id, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_live || id < 0 || id >= g_live->m_setup.inputs.size())
        return false;
    const std::uint8_t bytes[] = {status, data1, data2};
    // All three bytes are packed, even for a status that needs fewer. Holding the global mutex
    // across the call keeps the destructor from getting past its first step meanwhile.
    g_live->enqueue(id, packMessage(bytes, 3));
    return true;
}

QByteArray ZuMidiLoopbackPorts::sentBytes(int id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_live ? g_live->sent(id) : QByteArray();
}

// Works on a copy of the setup, so a later setSetup affects only instances made after it. The size
// of m_sent comes from m_setup, which must therefore be initialised first.
ZuMidiLoopbackPorts::ZuMidiLoopbackPorts()
    : m_setup(setup()), m_sent(m_setup.outputs.size())
{
    m_thread = std::thread([this] { run(); });
    std::lock_guard<std::mutex> lock(g_mutex);
    g_live = this;
}

ZuMidiLoopbackPorts::~ZuMidiLoopbackPorts()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Unpublished first, so that inject and sentBytes cannot reach a dying object. A newer
        // instance that has taken the place is left alone.
        if (g_live == this)
            g_live = nullptr;
    }
    closeAll();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set under the queue mutex; otherwise the worker could test the flag, miss the
        // notification and then sleep for good, hanging the join.
        m_stopping = true;
    }
    m_queueCondition.notify_all();
    m_thread.join();
}

int ZuMidiLoopbackPorts::inputCount()
{
    return m_setup.inputs.size();
}

int ZuMidiLoopbackPorts::inputName(int id, QString* name)
{
    return portName(m_setup.inputs, id, name);
}

int ZuMidiLoopbackPorts::outputCount()
{
    return m_setup.outputs.size();
}

int ZuMidiLoopbackPorts::outputName(int id, QString* name)
{
    return portName(m_setup.outputs, id, name);
}

bool ZuMidiLoopbackPorts::connectInput(int id, Handle input)
{
    if (m_setup.inputs[id].openFails)
        return false;
    std::lock_guard<std::mutex> lock(m_portsMutex);
    // Keyed by id, so an input has one handle at a time and a second connection replaces the
    // first.
    m_openInputs.insert(id, input);
    return true;
}

void ZuMidiLoopbackPorts::disconnectInput(Handle input)
{
    std::lock_guard<std::mutex> lock(m_portsMutex);
    // The map runs from id to handle, so the id is searched by value. An unknown handle gives -1,
    // which is no id, and nothing is removed.
    m_openInputs.remove(m_openInputs.key(input, -1));
}

bool ZuMidiLoopbackPorts::connectOutput(int id, Handle output)
{
    if (m_setup.outputs[id].openFails)
        return false;
    std::lock_guard<std::mutex> lock(m_portsMutex);
    m_openOutputs.insert(output, id);
    return true;
}

bool ZuMidiLoopbackPorts::writeOutput(Handle output, const std::uint8_t* bytes, int count)
{
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(m_portsMutex);
        id = m_openOutputs.value(output, -1);
        if (id < 0)
            return false;
        m_sent[id].append(reinterpret_cast<const char*>(bytes), count);
    }
    // Output n feeds input n. With three outputs and two inputs, output 2 is recorded but loops
    // nowhere. The ports mutex is already released, so it is never held together with the queue
    // mutex.
    if (m_setup.wired && id < m_setup.inputs.size())
        enqueue(id, packMessage(bytes, count));
    return true;
}

void ZuMidiLoopbackPorts::disconnectOutput(Handle output)
{
    std::lock_guard<std::mutex> lock(m_portsMutex);
    m_openOutputs.remove(output);
}

void ZuMidiLoopbackPorts::enqueue(int id, std::uint32_t message)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.emplace_back(id, message);
    }
    m_queueCondition.notify_one();
}

QByteArray ZuMidiLoopbackPorts::sent(int id)
{
    std::lock_guard<std::mutex> lock(m_portsMutex);
    return m_sent.value(id);
}

void ZuMidiLoopbackPorts::run()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueCondition.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Stopping comes before the queue, so messages still waiting are dropped.
        if (m_stopping)
            return;
        const std::pair<int, std::uint32_t> next = m_queue.front();
        m_queue.pop_front();
        // Delivery runs unlocked, so a receiver can write to a wired output, which enqueues again,
        // without blocking itself.
        lock.unlock();
        Handle input = kNoHandle;
        {
            std::lock_guard<std::mutex> ports(m_portsMutex);
            // Looked up at delivery, not when queued: a message whose input has no open handle by
            // now is discarded.
            input = m_openInputs.value(next.first, kNoHandle);
        }
        if (input != kNoHandle)
            deliver(input, next.second);
        lock.lock();
    }
}
