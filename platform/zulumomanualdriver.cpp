/*
 * Runs audio blocks on the caller's own thread: pump calls the base class's runBlock directly, so
 * the program's callbacks happen inside that call. The setup and failure code for the next object
 * live outside the objects, so they must be set before create runs. Most interface overrides count
 * the call and pass it on to the base class, which does the real work and may refuse it. Injected
 * input waits per channel until a block asks for it.
 */
#include "platform/zulumomanualdriver.h"

#include <algorithm>

namespace {

constexpr std::int32_t kManualPreferredFrames = 256;
constexpr std::int32_t kManualDriverVersion = 2;

ZuLumoStandInDriver::Setup& nextSetup()
{
    static ZuLumoStandInDriver::Setup s = ZuLumoManualDriver::defaults();
    return s;
}

ZuLumoManualDriver* g_current = nullptr;
int g_created = 0;
std::int32_t g_failNext = 0;

} // namespace

std::int32_t ZuLumoManualDriver::create(const ZuClassId& classId, const ZuClassId& iid, void** object)
{
    if (!object)
        return kBadArgument;
    *object = nullptr;
    ++g_created;
    // One code serves one creation: it is cleared before returning, so the next create goes ahead.
    // The refused attempt has already been counted above.
    if (g_failNext != 0) {
        const std::int32_t code = g_failNext;
        g_failNext = 0;
        return code;
    }
    return handOut(new ZuLumoManualDriver(classId, nextSetup()), iid, object);
}

void ZuLumoManualDriver::setNextSetup(const Setup& setup)
{
    nextSetup() = setup;
}

ZuLumoStandInDriver::Setup ZuLumoManualDriver::defaults()
{
    Setup s;
    s.name = kDriverName;
    s.version = kManualDriverVersion;
    s.preferredFrames = kManualPreferredFrames;
    s.initialiseError = "Manual driver refused to start";
    return s;
}

ZuLumoManualDriver* ZuLumoManualDriver::current()
{
    return g_current;
}

int ZuLumoManualDriver::createdCount()
{
    return g_created;
}

void ZuLumoManualDriver::failNextCreation(std::int32_t code)
{
    g_failNext = code;
}

ZuLumoManualDriver::ZuLumoManualDriver(const ZuClassId& classId, const Setup& setup)
    : ZuLumoStandInDriver(classId, setup)
{
    g_current = this;
}

ZuLumoManualDriver::~ZuLumoManualDriver()
{
    // The end of an older object leaves the pointer to a newer one alone. When the newest goes,
    // the pointer becomes null even if an older object still lives.
    if (g_current == this)
        g_current = nullptr;
}

int ZuLumoManualDriver::pump(int blocks)
{
    int ran = 0;
    // isStarted is asked before each block, so a callback that stops the driver ends the run:
    // pump(5) stopped during the second block returns 2.
    for (; ran < blocks && isStarted(); ++ran)
        runBlock();
    return ran;
}

void ZuLumoManualDriver::setInputSamples(int channel, const QVector<float>& samples)
{
    m_pendingInputs.insert(channel, samples);
}

std::int32_t ZuLumoManualDriver::requestReset()
{
    return sendMessage(kLumoResetRequest, 0);
}

void ZuLumoManualDriver::requestRateChange(double rate)
{
    announceRate(rate);
}

std::int32_t ZuLumoManualDriver::message(std::int32_t selector, std::int32_t value)
{
    return sendMessage(selector, value);
}

int ZuLumoManualDriver::startCalls() const
{
    return m_startCalls;
}

int ZuLumoManualDriver::stopCalls() const
{
    return m_stopCalls;
}

int ZuLumoManualDriver::createBuffersCalls() const
{
    return m_createCalls;
}

int ZuLumoManualDriver::disposeBuffersCalls() const
{
    return m_disposeCalls;
}

void ZuLumoManualDriver::setSetup(const Setup& setup)
{
    m_setup = setup;
}

void ZuLumoManualDriver::setResetOnRateChange(bool on)
{
    m_resetOnRateChange = on;
}

std::int32_t ZuLumoManualDriver::setRate(double rate)
{
    const std::int32_t result = ZuLumoStandInDriver::setRate(rate);
    if (result == kLumoOk && m_resetOnRateChange) {
        // Stored before the message goes out, so an object the program creates while answering it
        // already starts at this rate.
        nextSetup().rate = rate;
        sendMessage(kLumoResetRequest, 0);
    }
    return result;
}

std::int32_t ZuLumoManualDriver::start()
{
    ++m_startCalls;
    return ZuLumoStandInDriver::start();
}

std::int32_t ZuLumoManualDriver::stop()
{
    // The base class's disposeBuffers calls this override too, so a disposal also raises the stop
    // count, even when nothing was running.
    ++m_stopCalls;
    return ZuLumoStandInDriver::stop();
}

std::int32_t ZuLumoManualDriver::createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                                               const LumoCallbacks* callbacks)
{
    ++m_createCalls;
    return ZuLumoStandInDriver::createBuffers(requests, count, frames, callbacks);
}

std::int32_t ZuLumoManualDriver::disposeBuffers()
{
    ++m_disposeCalls;
    return ZuLumoStandInDriver::disposeBuffers();
}

bool ZuLumoManualDriver::startBlocks()
{
    return true;
}

void ZuLumoManualDriver::stopBlocks()
{
}

void ZuLumoManualDriver::fillInput(int channel, float* samples, int frames)
{
    auto it = m_pendingInputs.find(channel);
    if (it == m_pendingInputs.end()) {
        ZuLumoStandInDriver::fillInput(channel, samples, frames);
        return;
    }
    // Samples past the block's end are dropped and a short list leaves the zeros already in place:
    // with 256 frames, 300 samples lose 44 and 100 samples leave 156 silent. The entry is then
    // erased, so it serves one block.
    std::copy_n(it->constBegin(), std::min(frames, int(it->size())), samples);
    m_pendingInputs.erase(it);
}
