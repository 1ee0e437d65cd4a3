#include "audio/driver/zuaudiosys.h"

#include "audio/driver/iaudionotifyreceiver.h"
#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zuaudiosysmox3.h"
#include "audio/driver/zuaudiosysmox3component.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudioprocess.h"
#include "audio/zumediadevices.h"

#include <QSettings>

namespace {

const QString kDriverKey = QStringLiteral("audio/driver");
const QString kInputDriverKey = QStringLiteral("audio/inputdriver");
const QString kBufferSizeKey = QStringLiteral("audio/buffersize");

constexpr int kModeStandAlone = 0;
constexpr int kModeMox3 = 2;
constexpr int kModeMox3Component = 3;

// Detaches a leaving audio process from another registered one.
void detachFrom(IAudioNotifyReceiver* receiver, IAudioNotifyReceiver* leaving)
{
    if (!receiver->isAudioProcess() || !leaving->isAudioProcess())
        return;
    static_cast<ZuAudioProcess*>(receiver)->disconnectSource(static_cast<ZuAudioProcess*>(leaving));
}

// Selects the saved entry of a list, else the default, else the first entry
// that opens.
template <typename Names, typename ByName, typename Default>
void applyChoice(const QString& saved, const Names& names, ByName byName, Default byDefault,
                 bool skipWhenEmpty)
{
    if (!saved.isEmpty() && !(skipWhenEmpty && names.isEmpty())) {
        const int index = names.indexOf(saved);
        if (index >= 0 && byName(names.at(index)))
            return;
    }
    if (byDefault())
        return;
    for (const QString& name : names) {
        if (byName(name))
            return;
    }
}

} // namespace

template <typename F>
void ZuAudioSys::forEachReceiver(F f)
{
    const QList<IAudioNotifyReceiver*> receivers = m_receivers;
    for (IAudioNotifyReceiver* r : receivers) {
        if (m_receivers.contains(r))
            f(r);
    }
}

ZuAudioSys* ZuAudioSys::create(int applicationMode, QSettings& settings, bool suspendFirst,
                               ZuObject* owner)
{
    ZuAudioSys* system = nullptr;
    switch (applicationMode) {
    case kModeStandAlone:
        system = new ZuAudioSysApp(owner);
        break;
    case kModeMox3:
        system = new ZuAudioSysMox3(owner);
        break;
    case kModeMox3Component:
        system = new ZuAudioSysMox3Component(owner);
        break;
    default:
        return nullptr;
    }
    system->loadSettings(settings, suspendFirst);
    return system;
}

ZuAudioSys::ZuAudioSys(ZuObject* owner)
    : ZuSingleton<ZuAudioSys, ZuObject>(QStringLiteral("ZuAudioSys"), owner)
{
}

// Each variant closes its device in its own destructor, while the whole
// object still stands; nothing is left to call back here.
ZuAudioSys::~ZuAudioSys()
{
    Q_ASSERT(!m_device);
    closeDevice();
}

// Audio thread.
void ZuAudioSys::advanceProcessCycle()
{
    m_processCycle.fetch_add(1);
}

// Audio thread.
std::int64_t ZuAudioSys::processCycle()
{
    return m_processCycle.load();
}

bool ZuAudioSys::selectDriverByName(const QString& name)
{
    if (!m_device)
        return false;
    const int index = m_device->driverNames().indexOf(name);
    return index >= 0 && selectDriver(index);
}

bool ZuAudioSys::selectDriver(int index)
{
    return m_device && m_device->selectDriver(index);
}

bool ZuAudioSys::selectInputDriverByName(const QString& name)
{
    if (!m_device)
        return false;
    const int index = m_device->inputDriverNames().indexOf(name);
    return index >= 0 && selectInputDriver(index);
}

bool ZuAudioSys::selectInputDriver(int index)
{
    return m_device && m_device->selectInputDriver(index);
}

bool ZuAudioSys::setDriverSampleRate(double rate)
{
    return m_device && m_device->setSampleRate(rate);
}

// Audio thread.
double ZuAudioSys::sampleRate()
{
    return m_device ? m_device->sampleRate() : m_sampleRate;
}

// Audio thread.
int ZuAudioSys::blockSize()
{
    const int fixed = m_fixedBlockSize.load();
    if (fixed > 0)
        return fixed;
    return m_device ? m_device->bufferSize() : m_blockSize;
}

void ZuAudioSys::broadcastBlockSize(int frames)
{
    suspend();
    forEachReceiver([frames](IAudioNotifyReceiver* r) { r->setBlockSize(frames); });
    resume();
}

void ZuAudioSys::setFixedBlockSize(int frames)
{
    suspend();
    m_fixedBlockSize.store(frames);
    if (!m_device || frames != m_device->bufferSize())
        forEachReceiver([](IAudioNotifyReceiver* r) { r->blockSizeChanged(); });
    resume();
}

// Audio thread.
int ZuAudioSys::fixedBlockSize()
{
    return m_fixedBlockSize.load();
}

void ZuAudioSys::addReceiver(IAudioNotifyReceiver* receiver)
{
    if (!receiver || m_receivers.contains(receiver))
        return;
    m_receivers.append(receiver);
    if (m_notifying)
        m_receiversChanged = true;
}

void ZuAudioSys::removeReceiver(IAudioNotifyReceiver* receiver)
{
    if (!m_receivers.contains(receiver))
        return;
    m_receivers.removeAll(receiver);
    // A receiver that leaves while others are being detached from an
    // earlier one waits its turn, so every leaver is detached from every
    // remaining process.
    m_leaving.append(receiver);
    if (m_notifying) {
        m_receiversChanged = true;
        return;
    }
    m_notifying = true;
    while (!m_leaving.isEmpty()) {
        IAudioNotifyReceiver* leaving = m_leaving.takeFirst();
        forEachReceiver([leaving](IAudioNotifyReceiver* r) { detachFrom(r, leaving); });
    }
    m_receiversChanged = false;
    m_notifying = false;
}

void ZuAudioSys::suspend()
{
    if (++m_suspendDepth == 1 && m_device)
        m_device->setMuted(true);
}

void ZuAudioSys::resume()
{
    // An unpaired resume leaves the depth at zero.
    if (m_suspendDepth <= 0)
        return;
    if (m_suspendDepth != 1) {
        --m_suspendDepth;
        return;
    }
    if (m_device) {
        if (m_device->currentDriverName() != m_driverName)
            driverChanged();
        if (m_device->bufferSize() != m_blockSize) {
            m_blockSize = m_device->bufferSize();
            forEachReceiver([](IAudioNotifyReceiver* r) { r->blockSizeChanged(); });
        }
        if (m_device->sampleRate() != m_sampleRate) {
            m_sampleRate = m_device->sampleRate();
            forEachReceiver([](IAudioNotifyReceiver* r) { r->sampleRateChanged(); });
        }
        m_device->setMuted(false);
    }
    m_suspendDepth = 0;
}

void ZuAudioSys::setOffline(bool on)
{
    if (ZuAudioDevice* device = defaultAudioDevice())
        device->setMuted(on);
}

bool ZuAudioSys::settingsLocked()
{
    return m_settingsLocked;
}

ZuAudioDevice* ZuAudioSys::defaultAudioDevice()
{
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    ZuMediaDevice* first = devices ? devices->firstDevice(kMediaDeviceAudio) : nullptr;
    return dynamic_cast<ZuAudioDevice*>(first);
}

void ZuAudioSys::notifySampleRateChanged()
{
    forEachReceiver([](IAudioNotifyReceiver* r) { r->sampleRateChanged(); });
}

void ZuAudioSys::saveSettingsAndClose(QSettings& settings)
{
    if (!m_hostDriven && !m_settingsLocked && m_device) {
        settings.setValue(kDriverKey, m_device->currentDriverName());
        if (m_device->hasInputDrivers())
            settings.setValue(kInputDriverKey, m_device->currentInputDriverName());
        if (m_device->hasBufferSizes())
            settings.setValue(kBufferSizeKey, m_device->currentBufferSizeName());
    }
    closeDevice();
}

void ZuAudioSys::loadSettings(QSettings& settings, bool suspendFirst)
{
    if (suspendFirst)
        suspend();
    if (!m_device)
        return;
    ZuAbstractAudio* device = m_device;
    if (!m_hostDriven && !m_settingsLocked) {
        applyChoice(
            settings.value(kDriverKey).toString(), device->driverNames(),
            [device](const QString& n) { return device->selectDriverByName(n); },
            [device] { return device->selectDefaultDriver(); }, false);
        if (device->hasInputDrivers()) {
            applyChoice(
                settings.value(kInputDriverKey).toString(), device->inputDriverNames(),
                [device](const QString& n) { return device->selectInputDriverByName(n); },
                [device] { return device->selectDefaultInputDriver(); }, false);
        }
        if (device->hasBufferSizes()) {
            applyChoice(
                settings.value(kBufferSizeKey).toString(), device->bufferSizeNames(),
                [device](const QString& n) { return device->selectBufferSizeByName(n); },
                [device] { return device->selectDefaultBufferSize(); }, true);
        }
    }
    m_sampleRate = device->sampleRate();
    m_blockSize = device->bufferSize();
}

bool ZuAudioSys::isDriverLoaded()
{
    return m_device && m_device->isRunning();
}

void ZuAudioSys::setBlockSize(int frames)
{
    suspend();
    m_blockSize = frames;
    forEachReceiver([](IAudioNotifyReceiver* r) { r->blockSizeChanged(); });
    resume();
}

void ZuAudioSys::setSampleRate(double rate)
{
    suspend();
    m_sampleRate = rate;
    forEachReceiver([](IAudioNotifyReceiver* r) { r->sampleRateChanged(); });
    resume();
}

int ZuAudioSys::suspendDepth() const { return m_suspendDepth; }
QString ZuAudioSys::driverName() const { return m_driverName; }
ZuAbstractAudio* ZuAudioSys::device() const { return m_device; }
QList<IAudioNotifyReceiver*> ZuAudioSys::receivers() const { return m_receivers; }

void ZuAudioSys::driverAboutToChange() {}

void ZuAudioSys::driverChanged()
{
    if (!m_device)
        return;
    m_driverName = m_device->currentDriverName();
    const int oldBlockSize = m_blockSize;
    const double oldSampleRate = m_sampleRate;
    m_blockSize = m_device->bufferSize();
    m_sampleRate = m_device->sampleRate();
    const bool blockSizeChanged = m_blockSize != oldBlockSize;
    const bool sampleRateChanged = m_sampleRate != oldSampleRate;
    // The cycle count goes on: a restart could match a process's last
    // cycle and silence its next block.
    const QList<IAudioNotifyReceiver*> receivers = m_receivers;
    for (IAudioNotifyReceiver* r : receivers) {
        if (!m_receivers.contains(r))
            continue;
        r->audioSettingsChanged();
        if (blockSizeChanged && m_receivers.contains(r))
            r->blockSizeChanged();
        if (sampleRateChanged && m_receivers.contains(r))
            r->sampleRateChanged();
    }
}

void ZuAudioSys::setDevice(ZuAbstractAudio* device)
{
    m_device = device;
}

void ZuAudioSys::closeDevice()
{
    if (!m_device)
        return;
    m_device->setMuted(true);
    // The device's processes leave the receiver list while it is deleted;
    // what they ask meanwhile no longer reaches the dying device.
    ZuAbstractAudio* device = m_device;
    m_device = nullptr;
    delete device;
}
