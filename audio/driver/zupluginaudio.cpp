/*
 * Routes host blocks to per-client proxies and keeps their block size, rate and latencies in step.
 * The configuring thread edits a map of clients and publishes it as an immutable snapshot; the
 * audio thread looks its key up in that snapshot and hands the buffers to the proxy found. Size
 * and rate changes are bracketed by beginReshape and endReshape, during which blocks come out
 * silent. Changes to the client map have to be followed by publishClients, or blocks keep using
 * the previous set.
 */
#include "audio/driver/zupluginaudio.h"

#include "audio/driver/iaudioclient.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zupluginaudioproxy.h"
#include "audio/zuaudioprocess.h"
#include "audio/zuaudiorenderscope.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kPluginAudioName = QStringLiteral("ZuPluginAudio");

QStringList numberedNames(const QString& format, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(format.arg(i));
    return names;
}

} // namespace

ZuPluginAudio::ZuPluginAudio(ZuObject* owner, IAudioClient* client)
    : ZuPluginAudio(kPluginAudioName, owner, client)
{
}

ZuPluginAudio::ZuPluginAudio(const QString& name, ZuObject* owner, IAudioClient* client)
    : ZuObject(name, owner)
    , ZuAbstractAudio(client)
{
}

ZuPluginAudio::~ZuPluginAudio()
{
    // Copied out because the map is emptied before the proxies are released.
    const QList<ZuPluginAudioProxy*> proxies = m_clients.values();
    m_clients.clear();
    m_primaryClient = nullptr;
    delete m_snapshot.exchange(nullptr);
    m_readers.waitOutReaders();
    for (ZuPluginAudioProxy* proxy : proxies)
        proxy->release();
}

void ZuPluginAudio::connectComponent(ZuAudioProcess* component)
{
    // A second registration would leave the first proxy rendering unowned.
    if (!component || m_clients.contains(component))
        return;
    // Also true again once the last client has gone, so the next one to register becomes primary
    // and renames the channels. Two inputs give "In 1" and "In 2"; later clients leave these names
    // alone.
    if (!m_primaryClient) {
        m_primaryClient = component;
        const ZuPluginAudioProxy::Channels channels = ZuPluginAudioProxy::channelsOf(component);
        m_inputChannelNames = numberedNames(QStringLiteral("In %1"), channels.inputs);
        m_outputChannelNames = numberedNames(QStringLiteral("Out %1"), channels.outputs);
    }
    // Taken before the insert below, after which the map is no longer empty.
    const bool first = m_clients.isEmpty();
    auto* proxy = new ZuPluginAudioProxy(component, nullptr, this);
    // Sized before any block can reach it.
    proxy->setBlockSize(m_blockSize);
    proxy->setSampleRate(m_sampleRate.load());
    proxy->setInputLatency(m_inputLatency.load());
    proxy->setOutputLatency(m_outputLatency.load());
    m_clients.insert(component, proxy);
    publishClients();
    // Announced after publishing, so a client that reacts at once finds the proxy registered and
    // reachable by blocks.
    if (first && m_client)
        m_client->driverChanged();
}

void ZuPluginAudio::removeClient(void* client)
{
    if (!client)
        return;
    // Keys are compared as plain addresses, so this must be the same ZuAudioProcess pointer value
    // that was registered. An unknown or already removed key yields null and changes nothing.
    ZuPluginAudioProxy* proxy = m_clients.take(client);
    if (!proxy)
        return;
    // The map is ordered by key, so the successor is the remaining client with the lowest address.
    // It is chosen before publishing because the snapshot carries the primary too.
    if (client == m_primaryClient)
        m_primaryClient = m_clients.isEmpty() ? nullptr : m_clients.first()->component();
    // Returns once no block can still be rendering through the proxy.
    publishClients();
    proxy->release();
}

// Audio thread.
void ZuPluginAudio::process(void* key, float** inputs, float** outputs, unsigned frames)
{
    if (frames == 0)
        return;
    // Entered before m_reshaping is read: a block either sees the flag and stays silent, or is
    // already counted as running when beginReshape waits.
    ZuAudioRenderScope render;
    // Held to the end of the function, since the snapshot and the proxy taken from it are used
    // until then.
    ZuReadEpoch::Reader reading(m_readers);
    const Snapshot* snapshot = m_snapshot.load();
    if (!snapshot)
        return;
    // The shared clock follows one client only. With three clients rendering 512 frames each, it
    // moves on by 512 per round, not 1536.
    if (key == snapshot->primary)
        m_blockTime.advance(double(frames), m_sampleRate.load());
    ZuPluginAudioProxy* proxy = nullptr;
    for (const auto& entry : snapshot->clients) {
        if (entry.first == key) {
            proxy = entry.second;
            break;
        }
    }
    if (!proxy)
        return;
    if (m_reshaping.load())
        proxy->silence(outputs, frames);
    else
        proxy->processBlock(inputs, outputs, frames);
}

// Audio thread.
float* ZuPluginAudio::clientInputBuffer(void* key, int channel)
{
    ZuReadEpoch::Reader reading(m_readers);
    const Snapshot* snapshot = m_snapshot.load();
    if (!snapshot)
        return nullptr;
    for (const auto& entry : snapshot->clients) {
        // The pointer is the host's own buffer, lent for the running slice, so it must not be kept
        // beyond the render.
        if (entry.first == key)
            return entry.second->inputChannelBuffer(channel);
    }
    return nullptr;
}

void ZuPluginAudio::setInputLatency(int frames)
{
    // Kept here as well as passed on, because connectComponent copies it into proxies made later.
    m_inputLatency.store(frames);
    for (ZuPluginAudioProxy* proxy : qAsConst(m_clients))
        proxy->setInputLatency(frames);
}

void ZuPluginAudio::setOutputLatency(int frames)
{
    m_outputLatency.store(frames);
    for (ZuPluginAudioProxy* proxy : qAsConst(m_clients))
        proxy->setOutputLatency(frames);
}

bool ZuPluginAudio::setBlockSize(int frames)
{
    if (frames < 1)
        return false;
    // An unchanged size returns before the reshape, so a host repeating its setup causes no silent
    // blocks.
    if (frames == m_blockSize)
        return true;
    beginReshape();
    m_blockSize = frames;
    for (ZuPluginAudioProxy* proxy : qAsConst(m_clients))
        proxy->setBlockSize(frames);
    // Told inside the bracket, after the proxies, so no block renders while the two sides hold
    // different sizes.
    if (ZuAudioSys* system = ZuAudioSys::instance())
        system->setBlockSize(frames);
    endReshape();
    return true;
}

bool ZuPluginAudio::setSampleRate(double rate)
{
    // Blocks divide by the rate.
    if (!std::isfinite(rate) || !(rate > 0))
        return false;
    if (rate == m_sampleRate.load())
        return true;
    beginReshape();
    m_sampleRate.store(rate);
    // The list holds whole numbers, so a rate of 44100.5 is listed as 44100 while m_sampleRate
    // keeps the fraction.
    m_sampleRates = {int(rate)};
    for (ZuPluginAudioProxy* proxy : qAsConst(m_clients))
        proxy->setSampleRate(rate);
    if (ZuAudioSys* system = ZuAudioSys::instance())
        system->setSampleRate(rate);
    endReshape();
    return true;
}

bool ZuPluginAudio::isRunning() { return true; }
int ZuPluginAudio::inputLatency() { return m_inputLatency.load(); }
int ZuPluginAudio::outputLatency() { return m_outputLatency.load(); }
double ZuPluginAudio::samplePosition() { return m_blockTime.samplePosition(); }
double ZuPluginAudio::systemTime() { return m_blockTime.systemTimeNs(); }

void ZuPluginAudio::blockTime(double* samplePosition, double* systemTimeNs)
{
    m_blockTime.read(samplePosition, systemTimeNs);
}

ZuAudioProcess* ZuPluginAudio::primaryClient() const { return m_primaryClient; }
QList<void*> ZuPluginAudio::clients() const { return m_clients.keys(); }
ZuPluginAudioProxy* ZuPluginAudio::proxy(void* key) const { return m_clients.value(key); }

void ZuPluginAudio::publishClients()
{
    auto* next = new Snapshot;
    next->primary = m_primaryClient;
    next->clients.reserve(size_t(m_clients.size()));
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        next->clients.emplace_back(it.key(), it.value());
    // Swap, wait, then delete: blocks that start after the swap read the new snapshot, and the
    // wait covers those still on the old one. Calling this from inside a block would wait for that
    // block's own read and never return.
    const Snapshot* old = m_snapshot.exchange(next);
    m_readers.waitOutReaders();
    delete old;
}

void ZuPluginAudio::beginReshape()
{
    // The mute of the driver-device interface is not the host path's; the
    // in-host audio system keeps it on from its creation.
    m_reshaping.store(true);
    ZuAudioRenderScope::waitForRunningRenders();
}

void ZuPluginAudio::endReshape()
{
    // Cleared last, once proxies and audio system agree on the new values; the next block renders
    // again.
    m_reshaping.store(false);
}
