/*
 * Keeps the list of mixer channels, ties the default input and output channel to device buses, and
 * drives two periodic jobs: an idle pass on the mixer's own thread and a meter tick on an object
 * timer. The stored bus names steer the connections: resolving turns a name into a bus and links
 * it to the default channel of that side. The recursive mutex covers the idle clients and edits of
 * the channel list, while a second mutex covers only the state of the idle timer. Each job stops
 * itself when nothing moves and has a wake function that starts it again.
 */
#include "audio/zuaudiomixer.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioprocess.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zumeterwake.h"
#include "audio/zutransport.h"

#include <QSocketNotifier>
#include <QTimer>

namespace {

// Stands in a bus name member for "no bus"; busEntryWanted rejects it just like an empty name, so
// resolving leaves that side without a bus.
const QString kNotConnected = QStringLiteral("<nc>");
const QString kStereoOut = QStringLiteral("Stereo Out");
constexpr int kMixerPort = 0;

bool busEntryWanted(const QString& entry)
{
    return !entry.isEmpty() && entry != kNotConnected;
}

ZuAudioProcess* processOf(ZuBus* bus)
{
    return qobject_cast<ZuAudioProcess*>(bus);
}

} // namespace

ZuAudioMixer::ZuAudioMixer(ZuObject* owner)
    : QThread(nullptr), ZuSingleton(QStringLiteral("ZuAudioMixer"), owner)
{
    setObjectName(QStringLiteral("ZuAudioMixer"));
    // The mixer thread reads the transport until it ends: the mixer holds
    // a reference, so a transport released first cannot go under it.
    m_transport = ZuTransport::instance();
    if (m_transport)
        m_transport->retain();
    m_meterTimerKey = startObjectTimer(kMeterIntervalMs, true);
    ZuMeterWake& wake = ZuMeterWake::instance();
    // Without a descriptor no notifier is made. The meter tick then never rests, because nothing
    // could start it again.
    if (wake.descriptor() >= 0) {
        m_meterWakeNotifier = new QSocketNotifier(wake.descriptor(), QSocketNotifier::Read, this);
        connect(m_meterWakeNotifier, &QSocketNotifier::activated, this, [this] {
            // The descriptor has to be emptied here, since a read notifier fires again as long as
            // its descriptor stays readable.
            ZuMeterWake::instance().drain();
            wakeMeters();
        });
    }
    // Both names are still empty at this point, so this call marks both sides as not connected and
    // creates no bus.
    resolveDefaultBuses();
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        audio->addReceiver(this);
    // Started last: the pass reads the transport pointer without a lock, so the pointer has to be
    // set before the thread exists.
    start(QThread::NormalPriority);
}

ZuAudioMixer::~ZuAudioMixer()
{
    killObjectTimers(m_meterTimerKey);
    delete m_meterWakeNotifier;
    m_meterWakeNotifier = nullptr;
    ZuMeterWake::instance().stopResting();
    // A running pass reads the idle clients: it ends before anything goes.
    quit();
    // Only after this wait may the transport be released, as the last pass can still ask it for
    // its state.
    wait();
    // Pairs with the release store at the end of run, which makes the thread's writes visible
    // here. The loaded value itself is not needed.
    m_threadDone.load(std::memory_order_acquire);
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        audio->removeReceiver(this);
    // Iterates over a copy, because removeChannel takes the entries out of m_channels.
    const QList<ZuAudioChannel*> channels = m_channels;
    for (ZuAudioChannel* channel : channels)
        removeChannel(channel);
    // A bus that is still set had no default channel: removing a default channel releases its bus
    // and clears the pointer.
    if (ZuMediaDevices* devices = ZuMediaDevices::instance()) {
        if (m_inputBus)
            devices->releaseBus(m_inputBus);
        if (m_outputBus)
            devices->releaseBus(m_outputBus);
    }
    if (m_transport)
        m_transport->release();
}

void ZuAudioMixer::run()
{
    {
        // The timer is the connection's context: the thread leaves the
        // mixer object, which lives on the GUI thread, untouched.
        QTimer timer;
        connect(&timer, &QTimer::timeout, &timer, [this, &timer] {
            threadWork();
            restIdlePassWhenQuiet(&timer);
        }, Qt::DirectConnection);
        {
            // The timer is published under the pass mutex, so wakeIdlePass finds either no timer
            // or a live one, together with a matching rest flag and count.
            std::lock_guard<std::mutex> lock(m_passMutex);
            m_passTimer = &timer;
            m_passResting = false;
            m_quietPasses = 0;
        }
        timer.start(kIdleIntervalMs);
        exec();
        // The pointer is cleared before the timer leaves its scope. A wake posts its call while it
        // holds this same mutex, so it either posts to a live timer or finds null and returns.
        std::lock_guard<std::mutex> lock(m_passMutex);
        m_passTimer = nullptr;
    }
    // Everything the thread did happens before the destructor goes on.
    m_threadDone.store(true, std::memory_order_release);
}

ZuAudioChannel* ZuAudioMixer::createChannel(int channelType, ZuObject* owner)
{
    return addChannel(nullptr, channelType, owner);
}

// A channel passed in is retained and a new one is not; removeChannel releases either kind once. A
// channel already listed comes back without a second reference or signal. For a given channel the
// channelType argument is ignored, as its own type decides whether it becomes a default.
ZuAudioChannel* ZuAudioMixer::addChannel(ZuAudioChannel* channel, int channelType, ZuObject* owner)
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    if (channel && m_channels.contains(channel))
        return channel;
    if (!channel)
        channel = new ZuAudioChannel(channelType, owner);
    else
        channel->retain();
    m_channels.append(channel);
    if (!m_defaultInputChannel && channel->channelType() == ZuAudioChannel::kTypeDefaultInput) {
        m_defaultInputChannel = channel;
    } else if (!m_defaultOutputChannel && channel->channelType() == ZuAudioChannel::kTypeDefaultOutput) {
        m_defaultOutputChannel = channel;
        emit mixerDefaultOutputChannelChanged();
    }
    emit mixerChannelsHaveChanged();
    return channel;
}

void ZuAudioMixer::removeChannel(ZuAudioChannel* channel)
{
    if (!channel)
        return;
    // Suspending waits for a running block; it happens outside the mixer
    // mutex, so no lock is held while the audio side is waited for.
    ZuAudioSys* audio = ZuAudioSys::instance();
    if (audio)
        audio->suspend();
    {
        // The audio system is suspended by now and is resumed only after this mutex is free again.
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        ZuMediaDevices* devices = ZuMediaDevices::instance();
        if (channel == m_defaultInputChannel) {
            if (m_inputBus) {
                if (ZuAudioProcess* bus = processOf(m_inputBus))
                    channel->removeSource(bus, -1);
                if (devices)
                    devices->releaseBus(m_inputBus);
                m_inputBus = nullptr;
                // The name is reset along with the bus, so a later resolve does not bring the
                // connection back for the channel that takes over.
                m_defaultInputBusName = kNotConnected;
            }
            // The leaving channel is still listed here, so it has to be passed as the exception,
            // or it could be chosen as its own successor.
            m_defaultInputChannel = firstOfType(ZuAudioChannel::kTypeDefaultInput, channel);
        } else if (channel == m_defaultOutputChannel) {
            if (m_outputBus) {
                // The link runs the other way than on the input side: the output bus pulls from
                // the channel, so the channel is removed from the bus.
                if (ZuAudioProcess* bus = processOf(m_outputBus))
                    bus->removeSource(channel, -1);
                if (devices)
                    devices->releaseBus(m_outputBus);
                m_outputBus = nullptr;
                m_defaultOutputBusName = kNotConnected;
            }
            m_defaultOutputChannel = firstOfType(ZuAudioChannel::kTypeDefaultOutput, channel);
        }
        // Only a listed channel carries the mixer's reference, so an unlisted one is not released.
        if (m_channels.contains(channel)) {
            m_channels.removeAll(channel);
            channel->release();
        }
    }
    if (audio)
        audio->resume();
}

ZuAudioChannel* ZuAudioMixer::firstOfType(int type, ZuAudioChannel* except) const
{
    for (ZuAudioChannel* channel : m_channels) {
        if (channel != except && channel->channelType() == type)
            return channel;
    }
    return nullptr;
}

void ZuAudioMixer::createDefaultOutput()
{
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    if (m_defaultOutputChannel || !devices)
        return;
    const QStringList entries = devices->outputBusEntries(kMediaDeviceAudio, {});
    if (entries.isEmpty())
        return;
    // A bus can be left from resolving the names without a default channel; it goes back before
    // another one takes its place.
    if (m_outputBus) {
        devices->releaseBus(m_outputBus);
        m_outputBus = nullptr;
        m_defaultOutputBusName = kNotConnected;
    }
    m_outputBus = devices->createOutputBus(kMediaDeviceAudio, entries.first());
    if (!m_outputBus)
        return;
    m_defaultOutputBusName = entries.first();
    // As no default output exists here, addChannel appoints this channel and emits both signals.
    // Receivers therefore see it before its name, its metering and its link to the bus are set.
    ZuAudioChannel* channel = createChannel(ZuAudioChannel::kTypeDefaultOutput, this);
    channel->setMetering(true);
    channel->setName(kStereoOut);
    if (ZuAudioProcess* bus = processOf(m_outputBus))
        bus->addSource(channel, false, kMixerPort);
    channel->attach();
}

ZuAudioChannel* ZuAudioMixer::defaultOutputChannel()
{
    return m_defaultOutputChannel;
}

ZuAudioChannel* ZuAudioMixer::defaultInputChannel() const
{
    return m_defaultInputChannel;
}

QList<ZuAudioChannel*> ZuAudioMixer::channels() const
{
    return m_channels;
}

// Null, or a channel that is not listed, clears the selection on every channel.
void ZuAudioMixer::selectChannel(ZuAudioChannel* channel)
{
    const QList<ZuAudioChannel*> channels = m_channels;
    for (ZuAudioChannel* each : channels)
        each->setSelected(each == channel);
}

void ZuAudioMixer::addIdleClient(ZuAudioProcess* client)
{
    {
        std::lock_guard<std::recursive_mutex> locker(m_mutex);
        if (client && !m_idleClients.contains(client))
            m_idleClients.append(client);
    }
    // Runs even when the client was null or already listed. The lock taken above is dropped first,
    // so this function does not itself hold both mutexes at once.
    wakeIdlePass();
}

// The idle pass holds this mutex from its first client to its last. A call from another thread
// therefore waits for the pass to end, and no step of the client is in progress on return.
void ZuAudioMixer::removeIdleClient(ZuAudioProcess* client)
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    m_idleClients.removeAll(client);
}

QList<ZuAudioProcess*> ZuAudioMixer::idleClients() const
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    return m_idleClients;
}

bool ZuAudioMixer::exportMarkSet() const
{
    return m_transport && m_transport->isOffline();
}

void ZuAudioMixer::threadWork()
{
    if (!m_transport || exportMarkSet())
        return;
    runIdleClients();
}

// Tests the mark the opposite way to threadWork, so the clients are stepped by the thread or by
// the export, depending on the mark.
void ZuAudioMixer::exportIdleWork()
{
    if (!exportMarkSet())
        return;
    runIdleClients();
}

// Mixer thread.
void ZuAudioMixer::restIdlePassWhenQuiet(QTimer* timer)
{
    // A missing transport counts as moving, so without one the pass does not come to rest.
    const bool moving = !m_transport || m_transport->isRunning() || m_transport->isOffline();
    std::lock_guard<std::mutex> lock(m_passMutex);
    if (moving) {
        m_quietPasses = 0;
        return;
    }
    // The count goes up before the test: the 30th quiet pass in a row stops the timer, 30 x 35 ms
    // = 1050 ms after the last moving one. A single moving pass sets the count back to 0.
    if (++m_quietPasses < kQuietPassesBeforeRest)
        return;
    timer->stop();
    m_passResting = true;
}

void ZuAudioMixer::wakeIdlePass()
{
    std::lock_guard<std::mutex> lock(m_passMutex);
    // Reset even when the timer is still running, so each wake buys the full number of quiet
    // passes.
    m_quietPasses = 0;
    if (!m_passTimer || !m_passResting)
        return;
    // Cleared before the call is queued, so a second wake that comes first does not queue another
    // one.
    m_passResting = false;
    QTimer* timer = m_passTimer;
    // Runs on the mixer thread; the thread's end deletes a call not yet run.
    QMetaObject::invokeMethod(timer, [this, timer] {
        threadWork();
        timer->start(kIdleIntervalMs);
    }, Qt::QueuedConnection);
}

bool ZuAudioMixer::isIdlePassResting() const
{
    std::lock_guard<std::mutex> lock(m_passMutex);
    return m_passResting;
}

void ZuAudioMixer::runIdleClients()
{
    std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // A step may add or remove idle clients.
    const QList<ZuAudioProcess*> clients = m_idleClients;
    for (ZuAudioProcess* client : clients)
        client->idleWork();
}

QString ZuAudioMixer::defaultInputBusName() const
{
    return m_defaultInputBusName;
}

QString ZuAudioMixer::defaultOutputBusName() const
{
    return m_defaultOutputBusName;
}

ZuBus* ZuAudioMixer::inputBus() const
{
    return m_inputBus;
}

ZuBus* ZuAudioMixer::outputBus() const
{
    return m_outputBus;
}

void ZuAudioMixer::audioSettingsChanged()
{
    resolveDefaultBuses();
}

// Looks up both stored names in the current device entries. A name that is gone is replaced by the
// first entry: "A" with the entries "B" and "C" becomes "B". An empty entry list leaves the name
// as it is without a bus, so a later settings change can find it again.
void ZuAudioMixer::resolveDefaultBuses()
{
    const bool inputWanted = busEntryWanted(m_defaultInputBusName);
    const bool outputWanted = busEntryWanted(m_defaultOutputBusName);
    m_inputBus = nullptr;
    m_outputBus = nullptr;
    ZuMediaDevices* devices = ZuMediaDevices::instance();

    if (!inputWanted) {
        m_defaultInputBusName = kNotConnected;
    } else if (devices) {
        const QStringList entries = devices->inputBusEntries(kMediaDeviceAudio, {});
        if (!entries.isEmpty()) {
            QString entry = entries.contains(m_defaultInputBusName) ? m_defaultInputBusName : entries.first();
            if (entry.isEmpty())
                entry = kNotConnected;
            m_defaultInputBusName = entry;
            if (entry != kNotConnected) {
                m_inputBus = devices->createInputBus(kMediaDeviceAudio, entry);
                ZuAudioProcess* bus = processOf(m_inputBus);
                // The input channel pulls from the bus and adopts its bus type.
                if (bus && m_defaultInputChannel)
                    m_defaultInputChannel->addSource(bus, true, kMixerPort);
            }
        }
    }

    if (!outputWanted) {
        m_defaultOutputBusName = kNotConnected;
    } else if (devices) {
        const QStringList entries = devices->outputBusEntries(kMediaDeviceAudio, {});
        if (!entries.isEmpty()) {
            QString entry =
                entries.contains(m_defaultOutputBusName) ? m_defaultOutputBusName : entries.first();
            if (entry.isEmpty())
                entry = kNotConnected;
            m_defaultOutputBusName = entry;
            if (entry != kNotConnected) {
                m_outputBus = devices->createOutputBus(kMediaDeviceAudio, entry);
                ZuAudioProcess* bus = processOf(m_outputBus);
                // The output bus pulls from the channel and does not adopt its type, though adding
                // a wider source can still widen the bus.
                if (bus && m_defaultOutputChannel)
                    bus->addSource(m_defaultOutputChannel, false, kMixerPort);
            }
        }
    }
}

// The meters stand still during an offline export. Other timer keys are ignored.
void ZuAudioMixer::objectTimerEvent(int key)
{
    if (key != m_meterTimerKey || !m_transport || exportMarkSet())
        return;
    const QList<ZuAudioChannel*> channels = m_channels;
    for (ZuAudioChannel* channel : channels)
        channel->meterTick(float(kMeterFalloff));
    restMetersWhenQuiet();
}

bool ZuAudioMixer::isMeterTickResting() const
{
    return m_meterResting;
}

void ZuAudioMixer::restMetersWhenQuiet()
{
    if (!m_meterWakeNotifier)
        return;
    // An empty channel list counts as at rest.
    const auto atRest = [this] {
        for (ZuAudioChannel* channel : qAsConst(m_channels)) {
            if (!channel->metersAtRest())
                return false;
        }
        return true;
    };
    if (!atRest())
        return;
    killObjectTimers(m_meterTimerKey);
    // Set before the second check below, because wakeMeters returns at once while this flag is
    // off.
    m_meterResting = true;
    ZuMeterWake::instance().rest();
    // A peak raised before the wake was armed.
    if (!atRest())
        wakeMeters();
}

void ZuAudioMixer::wakeMeters()
{
    // Both the notifier and the second check in restMetersWhenQuiet can get here; the flag lets
    // only the first of them restart the timer.
    if (!m_meterResting)
        return;
    ZuMeterWake::instance().stopResting();
    m_meterResting = false;
    restartObjectTimers(m_meterTimerKey, kMeterIntervalMs);
}
