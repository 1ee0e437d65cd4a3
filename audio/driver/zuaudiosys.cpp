/*
 * Stands between one driver device and the processes that render through it: it opens and closes
 * the device, keeps the receiver list, and passes on changes of driver, rate and block size. Work
 * on the graph is bracketed by suspend() and resume(). The outermost suspend() mutes the device,
 * and the matching resume() compares the device with the remembered driver name, block size and
 * rate, and tells receivers what differs before unmuting. Exporting uses the same bracket to keep
 * the driver's blocks out while it renders the graph into a file. Saved choices are applied after
 * the device is set and must be written back before it is closed.
 */
#include "audio/driver/zuaudiosys.h"

#include "audio/driver/iaudionotifyreceiver.h"
#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zuaudiosysmox3.h"
#include "audio/driver/zuaudiosysmox3component.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudiofileconverter.h"
#include "audio/files/zuaudioformat.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/zuapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString kDriverKey = QStringLiteral("audio/driver");
const QString kInputDriverKey = QStringLiteral("audio/inputdriver");
const QString kBufferSizeKey = QStringLiteral("audio/buffersize");

constexpr int kModeStandAlone = 0;
constexpr int kModeMox3 = 2;
constexpr int kModeMox3Component = 3;

// Seconds of exported audio between two progress reports.
constexpr double kExportProgressInterval = 0.2;
// Idle passes that fill the players' read-ahead before the first block.
constexpr int kExportPrefillPasses = 2;
constexpr int kExportFloatBytes = 4;

QString exportText(const char* text)
{
    return QCoreApplication::translate("ZuAudioSys", text);
}

// Whether the export can write a file of this format that the readers take:
// a known suffix, a rate from 1 Hz to 1 MHz, a sample format the encoders
// have (or none, which keeps the rendered floats).
bool exportTargetUsable(const QString& path, const ZuAudioFormat& target)
{
    const bool suffix = ZuAudioFile::fileSuffixes().contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
    const bool rate = target.sampleRate >= ZuAudioFile::kMinSampleRate && target.sampleRate <= ZuAudioFile::kMaxSampleRate;
    // The range test accepts every code from kSample16 to kSampleFloat, so a format placed between
    // them counts as one the encoders have.
    const bool code = target.sampleFormat == ZuAudioFile::kSampleNone
        || (target.sampleFormat >= ZuAudioFile::kSample16 && target.sampleFormat <= ZuAudioFile::kSampleFloat);
    return suffix && rate && code;
}

// A free name beside the target, hidden, with the target's suffix (which
// picks the encoder).
QString exportAsideName(const QString& path)
{
    const QFileInfo target(path);
    // For song.wav in process 4242 the first candidate is .song.wav.4242-0.wav in the same
    // directory, then 4242-1 and so on. The process id keeps two running programs from choosing
    // the same name.
    const QString stem = target.dir().filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.')
                                               + QString::number(QCoreApplication::applicationPid()));
    for (int n = 0;; ++n) {
        const QString aside = QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(target.suffix());
        // exists() follows links and answers false for a dangling one, so links are tested
        // separately; otherwise the export would be written through the link to wherever it
        // points.
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())
            return aside;
    }
}

// Moves the finished export over the target in one step; a file that was
// there stays until then.
bool replaceWith(const QString& aside, const QString& path)
{
    // Both names lie in the same directory, which keeps the rename within one file system, where
    // it can replace the target without copying.
    return std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0;
}

// Holds the driver off the graph for as long as it lives.
class SuspendScope
{
public:
    explicit SuspendScope(ZuAudioSys* system) : m_system(system) { m_system->suspend(); }
    ~SuspendScope() { m_system->resume(); }
    // A copy would call resume() a second time for a single suspend() and let the driver back in
    // too early.
    SuspendScope(const SuspendScope&) = delete;
    SuspendScope& operator=(const SuspendScope&) = delete;

private:
    ZuAudioSys* m_system;
};

// Detaches a leaving audio process from another registered one.
void detachFrom(IAudioNotifyReceiver* receiver, IAudioNotifyReceiver* leaving)
{
    // The casts below are unchecked and rest on this flag alone, so only a ZuAudioProcess may set
    // it. The mixer and other plain receivers are left out here.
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
        // A saved name that is no longer offered gives -1, and one that is offered may still fail
        // to open; both fall through to the default.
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

// Walks a copy, because a callback may add or remove receivers. One that has left meanwhile is
// skipped, since it may already be deleted, and one added during the walk is not called in this
// round.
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
    ZuAudioSys* system = create(applicationMode, suspendFirst, owner);
    // The suspension, if asked for, has already happened in the other create(), so false keeps the
    // depth from being raised twice. An unknown mode gives null and loads nothing.
    if (system)
        system->loadSettings(settings, false);
    return system;
}

ZuAudioSys* ZuAudioSys::create(int applicationMode, bool suspendFirst, ZuObject* owner)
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
    // The new system is handed over with a depth of 1, and the caller owes it a resume() before
    // the device may sound.
    if (suspendFirst)
        system->suspend();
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
    // A fixed size above zero wins over the device's own buffer size; zero or less switches it
    // off.
    const int fixed = m_fixedBlockSize.load();
    if (fixed > 0)
        return fixed;
    return m_device ? m_device->bufferSize() : m_blockSize;
}

// Hands the size to the receivers only: m_blockSize and the device stay as they are. The
// suspension keeps a block from running while some receivers have the new size and others the old.
void ZuAudioSys::broadcastBlockSize(int frames)
{
    suspend();
    forEachReceiver([frames](IAudioNotifyReceiver* r) { r->setBlockSize(frames); });
    resume();
}

void ZuAudioSys::setFixedBlockSize(int frames)
{
    suspend();
    // Stored before the receivers are called, so that one that asks blockSize() from its callback
    // already gets the new value.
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
    // A second entry would make a receiver hear each notice twice, so duplicates are dropped along
    // with null.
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
    // If detaching A makes B leave as well, the nested call only queues B and returns, and this
    // loop takes B up once A is done. The leaver is already off the list, so it is never asked to
    // detach from itself.
    while (!m_leaving.isEmpty()) {
        IAudioNotifyReceiver* leaving = m_leaving.takeFirst();
        forEachReceiver([leaving](IAudioNotifyReceiver* r) { detachFrom(r, leaving); });
    }
    m_receiversChanged = false;
    m_notifying = false;
}

// Only the step from 0 to 1 mutes, which also waits for a running block. Without a device the
// depth is counted all the same, so each call still needs its resume().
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
    // The depth stays at 1 while receivers are told. A suspend() and resume() pair inside a
    // callback then goes to 2 and back, and cannot unmute the device before the others have heard
    // the news.
    if (m_device) {
        // driverChanged() also takes over block size and rate, so the two comparisons below then
        // find them equal and do not send the same notice again.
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

// Acts on the first audio device in the media device list and keeps no depth: one call with false
// undoes any number with true, unlike suspend() and resume().
void ZuAudioSys::setOffline(bool on)
{
    if (ZuAudioDevice* device = defaultAudioDevice())
        device->setMuted(on);
}

bool ZuAudioSys::exportAudio(ZuAudioMixer* mixer, ZuTransport* transport, ZuApplication* application,
                             ZuAudioProcess* process, const QString& path, const ZuAudioFormat& target,
                             double from, double to)
{
    // Not finite: the loop would never end.
    if (!std::isfinite(from) || !std::isfinite(to) || !(from < to))
        return false;
    ZuAudioBuffer* buffer = process ? process->output() : nullptr;
    const double rate = sampleRate();
    // Written as !(rate > 0) so that a rate that is not a number is refused too. A null process
    // has left buffer null and ends here, so the code below may use process without testing it.
    if (!buffer || buffer->frameCount() < 1 || buffer->channelCount() < 1 || !(rate > 0))
        return false;

    // Checked before anything is opened: a refused export touches no file.
    if (!exportTargetUsable(path, target))
        return false;

    // Describes what the converter is fed: rendered floats at the system's own rate, 4 bytes a
    // sample, so 8 bytes for a stereo frame. The target's rate and sample format are passed on
    // separately.
    ZuAudioFormat source;
    source.sampleRate = rate;
    source.channels = buffer->channelCount();
    source.frameBytes = source.channels * kExportFloatBytes;
    source.container = target.container;
    source.sampleFormat = ZuAudioFile::kSampleFloat;

    // Written aside and moved over the target only when it succeeded.
    const QString aside = exportAsideName(path);
    auto converter = std::make_unique<ZuAudioFileConverter>(source, aside, target.sampleFormat, target.bitRate,
                                                            application);
    converter->setSampleRate(target.sampleRate);
    converter->start();
    const QString targetName = QFileInfo(path).fileName();
    // Why writing failed: the system's reason, else what did not happen.
    const auto cannotWrite = [&targetName](const QString& reason, const char* otherwise) {
        return exportText("cannot write %1: %2").arg(targetName, reason.isEmpty() ? exportText(otherwise) : reason);
    };
    const auto reportFailure = [application](const QString& failure) {
        if (application)
            application->progress(0.0, exportText("Export Audio failed: %1.").arg(failure));
    };
    if (!converter->prepare()) {
        // Fetched while the converter still exists, because the reset below destroys it together
        // with its error text.
        const QString failure = cannotWrite(converter->errorString(), QT_TR_NOOP("the file cannot be started"));
        // A file that start made is not left behind.
        converter.reset();
        QFile::remove(aside);
        reportFailure(failure);
        return false;
    }

    bool cancelled = false;
    bool writeFailed = false;
    // Why it failed, for the last progress report.
    QString failure;
    // Keeps the first reason: when a failed write is followed by a failed close(), the report
    // still names the write.
    const auto writeFailure = [&](const char* otherwise) {
        writeFailed = true;
        if (failure.isEmpty())
            failure = cannotWrite(converter->errorString(), otherwise);
    };
    {
        // The driver's own blocks must not render the graph meanwhile: the
        // suspension waits for a running one and holds the rest off.
        SuspendScope suspended(this);
        const int blockFrames = buffer->frameCount();
        const double blockSeconds = blockFrames / rate;
        // The transport is placed before the idle passes, so that they read ahead from the start
        // of the export and not from wherever playback last stood.
        if (transport)
            transport->startAt(from);
        for (int i = 0; mixer && i < kExportPrefillPasses; ++i)
            mixer->exportIdleWork();

        const double first = rate * from;
        const double last = rate * to;
        double current = first;
        double elapsed = 0.0;
        if (application) {
            application->setCancelRequest(false);
            application->progress(0.0, exportText("Export Audio..."));
        }
        while (current < last) {
            // Each exported block needs a cycle number of its own, because a process that finds
            // its last cycle repeated would leave the block silent.
            advanceProcessCycle();
            // The qualified name calls ZuAudioProcess's own process(), not an override. When it
            // reports no output the buffer is cleared, so the file gets silence and not the
            // previous block again.
            if (!process->ZuAudioProcess::process())
                process->clearOutput();
            // The last block is cut to fit: one second at 48000 Hz in blocks of 1024 gives 46 full
            // blocks, 47104 frames, and then 896. A remainder of less than one frame truncates to
            // 0 and ends the loop.
            const double left = std::trunc(last - current);
            const unsigned frames = unsigned(std::min<double>(blockFrames, left));
            if (frames < 1)
                break;
            // A target that takes less than the block (a full disk) ends it.
            if (!converter->write(buffer->channels(), frames)) {
                writeFailure(QT_TR_NOOP("the file takes no more samples"));
                break;
            }
            current += frames;
            if (transport)
                transport->advance(blockSeconds);
            elapsed += blockSeconds;
            if (mixer)
                mixer->exportIdleWork();
            // Blocks of 1024 frames at 48000 Hz last about 0.0213 s, so the tenth brings the sum
            // to 0.213: one report is sent and 0.013 carries over. A block longer than the
            // interval reports more than once.
            while (elapsed >= kExportProgressInterval) {
                elapsed -= kExportProgressInterval;
                // The position is a share of the exported range, so 48000 frames out of 192000
                // report 0.25. A true answer means the user wants to stop.
                if (application && application->progress((current - first) / (last - first), QString())) {
                    cancelled = true;
                    break;
                }
            }
            if (cancelled)
                break;
        }
        // Done inside the suspended scope, so the driver's next block finds the transport already
        // stopped.
        if (transport)
            transport->stopAndRewind();
    }
    converter->releaseResampler();
    // Runs after a cancelled or broken export too. A failure here makes even a cancelled export
    // count as failed, because writeFailed is looked at first below.
    if (!converter->close())
        writeFailure(QT_TR_NOOP("the file cannot be completed"));
    // Gone before the file is renamed or removed, so that the converter no longer holds it at that
    // point.
    converter.reset();

    if (!writeFailed && !cancelled && !replaceWith(aside, path)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        writeFailed = true;
        failure = exportText("cannot replace %1: %2").arg(targetName, reason);
    }
    if (writeFailed) {
        QFile::remove(aside);
        reportFailure(failure);
        return false;
    }
    // Cancelling is not a failure: the unfinished file is deleted, the target stays untouched and
    // the result is still true. False is kept for refused and failed exports.
    if (cancelled) {
        QFile::remove(aside);
        if (application)
            application->progress(0.0, exportText("Export Audio aborted."));
    } else if (application) {
        application->progress(0.0, exportText("Export Audio succeeded."));
    }
    return true;
}

bool ZuAudioSys::settingsLocked()
{
    return m_settingsLocked;
}

// Null when there is no device list, when the list has no audio device, or when the first one is
// of another class, so callers have to test the result.
ZuAudioDevice* ZuAudioSys::defaultAudioDevice()
{
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    ZuMediaDevice* first = devices ? devices->firstDevice(kMediaDeviceAudio) : nullptr;
    return dynamic_cast<ZuAudioDevice*>(first);
}

// Unlike setSampleRate() this neither suspends nor stores a rate; receivers read whatever
// sampleRate() gives at that moment.
void ZuAudioSys::notifySampleRateChanged()
{
    forEachReceiver([](IAudioNotifyReceiver* r) { r->sampleRateChanged(); });
}

void ZuAudioSys::saveSettingsAndClose(QSettings& settings)
{
    // A host-driven or locked system writes nothing, just as loadSettings() applies nothing for
    // it. Before a choice has been loaded, the current driver is only a starting value and must
    // not overwrite the stored one.
    if (!m_hostDriven && !m_settingsLocked && m_choiceLoaded && m_device) {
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
    // Nothing in here resumes, not even the early return without a device, so the caller has to
    // pair this with its own resume().
    if (suspendFirst)
        suspend();
    m_choiceLoaded = true;
    if (!m_device)
        return;
    ZuAbstractAudio* device = m_device;
    if (!m_hostDriven && !m_settingsLocked) {
        applyChoice(
            settings.value(kDriverKey).toString(), device->driverNames(),
            [device](const QString& n) { return device->selectDriverByName(n); },
            [device] { return device->selectDefaultDriver(); }, false);
        // Input drivers and buffer sizes come after the output driver, and their lists are read
        // only now, because they may depend on the driver just selected.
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
    // Taken over without a notice, so that the next resume() sees no difference in rate or block
    // size and does not announce one.
    m_sampleRate = device->sampleRate();
    m_blockSize = device->bufferSize();
}

// Asks whether the device is running, so an open device that stands still also gives false.
bool ZuAudioSys::isDriverLoaded()
{
    return m_device && m_device->isRunning();
}

// Sets the size that blockSize() falls back on while there is neither a fixed size nor a device.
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
    // The remembered values are replaced before any receiver is called, so callbacks see the new
    // state and resume() has nothing left to report.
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
        // The general notice goes first, the specific ones only for values that really differ. A
        // receiver may leave during any of these calls, hence the fresh look at the list before
        // each.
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
    // Waits for a running block to finish, so the audio thread is out of the graph before the
    // device goes.
    m_device->setMuted(true);
    // The device's processes leave the receiver list while it is deleted;
    // what they ask meanwhile no longer reaches the dying device.
    ZuAbstractAudio* device = m_device;
    m_device = nullptr;
    delete device;
}
