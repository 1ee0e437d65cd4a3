/*
 * Runs an audio track's mixer strip and records its input to a file. Transport notices and the
 * Record value meet in updateRecordState, which starts a take through beginTake or ends it through
 * endTake. Between the two, captureInput fills the ring on the audio thread while idleWork drains
 * it to the take on the mixer thread, and meterTick passes peak notices on to the track from the
 * GUI thread. Where the idle mutex and the process lock are both needed, the idle mutex is taken
 * first; the peak mutex is also taken inside it.
 */
#include "audio/zuaudiotrackchannel.h"

#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuwavefile.h"
#include "audio/izuaudiotrack.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zuaudiotrackplayer.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zuutilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QString kRecordLocation = QStringLiteral("AudioRecord");
const QString kInputSourceAttribute = QStringLiteral("InputSource");
const QString kConditionChannel = QStringLiteral("audioTrackChannel");
const QString kConditionAccess = QStringLiteral("audioTrackChannelAccess");
const QString kUntitled = QStringLiteral("untitled");
constexpr int kTakeBits = 16;
constexpr int kMinimumRingChunks = 4;
const QColor kNoTrackColor(255, 0, 0);

// The take's file name from the player's name, which a peer's document may
// set: one path component, no folder, never ".." or a hidden climb.
QString takeBaseName(const QString& name)
{
    // A name that cleans to nothing still needs a file name, so it becomes "untitled".
    const QString part = cleanPathPart(name);
    return part.isEmpty() ? kUntitled : part;
}

// Whether the file lies directly in the folder, links resolved.
bool liesInFolder(const QString& file, const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder yields false;
    // without the empty test two missing paths would compare equal. Only the file's parent is
    // resolved, so the file itself need not exist yet.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    return !root.isEmpty() && parent == root;
}

qint64 ringFramesFor(double rate)
{
    const qint64 wanted = qint64(std::ceil(rate * ZuAudioTrackChannel::kRingSeconds));
    const qint64 chunks = (wanted + ZuAudioTrackChannel::kDrainChunkFrames - 1) / ZuAudioTrackChannel::kDrainChunkFrames;
    return std::max<qint64>(chunks, kMinimumRingChunks) * ZuAudioTrackChannel::kDrainChunkFrames;
}

} // namespace

ZuAudioTrackChannel::ZuAudioTrackChannel(ZuObject* owner)
    : ZuAudioChannel(QStringLiteral("ZuAudioTrackChannel"), kTypeAudioTrack, owner)
{
    m_record = addValue(QStringLiteral("Record"), RecordId, 0.0, true, false);
    m_monitor = addValue(QStringLiteral("Monitor"), MonitorId, 0.0, true, false);
    m_input = addValue(QStringLiteral("Input"), InputId, 0.0, true, false);
    setMetering(true);
}

// Ends the take even if the strip was never attached; the second endTake inside detach then finds
// no take file and returns. The player goes last, once no mixer pass can refill it through this
// strip.
ZuAudioTrackChannel::~ZuAudioTrackChannel()
{
    endTake(false);
    detach();
    replaceTrackPlayer(nullptr, true);
}

IZuAudioTrack* ZuAudioTrackChannel::track() const
{
    // Null when there is no player, when it is of another type, or when its track is not an audio
    // track; callers test for that.
    auto* player = qobject_cast<ZuAudioTrackPlayer*>(m_trackPlayer.data());
    // A strip plays the list of an audio track.
    return player ? dynamic_cast<IZuAudioTrack*>(player->track()) : nullptr;
}

// --- Sources -------------------------------------------------------------------

void ZuAudioTrackChannel::setTrackPlayer(ZuAudioProcess* player)
{
    if (player == m_trackPlayer.data())
        return;
    replaceTrackPlayer(player, true);
}

// The player is held in three places: one for the mixer thread, one for the audio thread and one
// for the GUI thread. All three change before the old player is released, so neither thread can
// pick up a pointer to a deleted one.
void ZuAudioTrackChannel::replaceTrackPlayer(ZuAudioProcess* player, bool releaseOld)
{
    ZuAudioProcess* old = m_trackPlayer.data();
    {
        // The mixer thread refills the player under this mutex.
        std::lock_guard<std::mutex> idle(m_idleMutex);
        m_idlePlayer = player;
    }
    lock();
    m_renderPlayer.store(player);
    unlock();
    m_trackPlayer = player;
    if (old && old != player) {
        ZuAudioProcess::removeSource(old, -1);
        if (releaseOld)
            old->release();
    }
    // With Monitor on, the player is not connected here; routeSources connects it the next time it
    // runs unarmed.
    if (player && !(m_monitor->value() > 0.0))
        ZuAudioProcess::addSource(player, false, 0);
}

void ZuAudioTrackChannel::setInputSource(ZuAudioProcess* source)
{
    // A running take cannot go on with another input, because its ring was sized for the old one's
    // channels. stopRecording must come before lock(): it takes the idle mutex and then the
    // process lock, and holding the lock already would reverse that order.
    const bool active = m_recording.load() || m_monitor->value() > 0.0;
    if (active) {
        stopRecording();
        lock();
    }
    ZuAudioProcess* old = m_inputSource.data();
    m_inputSource = source;
    m_renderInput.store(source);
    // Only a real source changes the name. Losing the input keeps it, which is what lets
    // reconnectInput find the bus later.
    if (source)
        m_inputSourceName = source->displayName(true);
    if (old && old != source)
        ZuAudioProcess::removeSource(old, -1);
    // Runs after the member has changed, so an armed strip connects the new input at once.
    routeSources();
    if (active)
        unlock();
    showInputState();
    if (source)
        source->setDeletesInserts(false);
}

void ZuAudioTrackChannel::showInputState()
{
    // Told to the button too: a choice that chose nothing leaves it unlit,
    // not lit over a track that has no input.
    const double shown = m_inputSource ? 1.0 : 0.0;
    if (m_input->value() == shown)
        return;
    // setValue can come back through valueChanged, where InputId would open the choice; the flag
    // stops that.
    m_showingInput = true;
    m_input->setValue(shown);
    m_showingInput = false;
}

// If the bus is not found, the present input and the stored name both stay. A bus that is found
// goes through setInputSource, so reconnecting during a take ends it.
void ZuAudioTrackChannel::reconnectInput()
{
    if (m_inputSourceName.isEmpty())
        return;
    if (ZuMediaDevices* devices = ZuMediaDevices::instance()) {
        ZuBus* bus = devices->createInputBus(kMediaDeviceAudio, m_inputSourceName);
        if (auto* process = qobject_cast<ZuAudioProcess*>(bus))
            setInputSource(process);
    }
    showInputState();
}

void ZuAudioTrackChannel::chooseInput()
{
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    if (m_attached && devices) {
        const QString current = m_inputSource ? m_inputSource->displayName(true) : QString();
        ZuBus* bus = devices->selectInputBus(kMediaDeviceAudio, nullptr, {}, current, QString(), QString());
        if (auto* process = qobject_cast<ZuAudioProcess*>(bus))
            setInputSource(process);
    }
    // Runs after a cancelled choice too, so the button goes back to the state of the input that is
    // still connected.
    showInputState();
}

// Arming adds the input but leaves a connected player in place; mixSources silences it during a
// take. Disarming removes the input and makes sure the player is back.
void ZuAudioTrackChannel::routeSources()
{
    ZuAudioProcess* input = m_inputSource.data();
    ZuAudioProcess* player = m_trackPlayer.data();
    const QList<ZuAudioProcess*> current = sources(0);
    if (m_record->value() > 0.0) {
        // The base class call is named in full on purpose: this class's own addSource would make
        // the input the track's player and release the old one.
        if (input && !current.contains(input))
            ZuAudioProcess::addSource(input, false, 0);
        return;
    }
    if (input && current.contains(input))
        ZuAudioProcess::removeSource(input, -1);
    // Reads the sources afresh, since the list fetched above dates from before the removal.
    if (player && !sources(0).contains(player))
        ZuAudioProcess::addSource(player, false, 0);
}

// The bus type and port are ignored: whatever port the caller names, the source replaces the
// player, and the previous player is released.
void ZuAudioTrackChannel::addSource(ZuAudioProcess* source, bool, int)
{
    setTrackPlayer(source);
}

void ZuAudioTrackChannel::disconnectSource(ZuAudioProcess* source)
{
    if (!source)
        return;
    // A leaving process is in its destructor: forgotten, never released.
    if (source == m_trackPlayer.data())
        replaceTrackPlayer(nullptr, false);
    else if (source == m_inputSource.data())
        setInputSource(nullptr);
}

void ZuAudioTrackChannel::audioSettingsChanged()
{
    ZuAudioChannel::audioSettingsChanged();
    reconnectInput();
}

// --- Engine membership ---------------------------------------------------------

void ZuAudioTrackChannel::attach()
{
    if (m_attached)
        return;
    // The strip joins unarmed. This is done before it registers with the transport, so joining
    // while the transport records starts no take.
    m_record->setStoredValue(0.0);
    m_monitor->setStoredValue(0.0);
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    if (mixer)
        mixer->addChannel(this, kTypeAudioTrack, nullptr);
    ZuAudioChannel::attach();
    // Held while registered, so leaving never reaches a deleted transport.
    m_transport = ZuTransport::instance();
    if (m_transport) {
        // Paired with the release in detach.
        m_transport->retain();
        m_transport->addTask(this);
    }
    if (mixer)
        mixer->addIdleClient(this);
    reconnectInput();
    if (QGuiValue* mox = valueById(MoxId))
        mox->setStoredValue(0.0);
    m_attached = true;
}

void ZuAudioTrackChannel::detach()
{
    if (!m_attached)
        return;
    // The take ends while the strip is still a member everywhere, so its file is complete before
    // any connection goes.
    endTake(false);
    m_attached = false;
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance()) {
        // Returns once a running idle pass is over.
        mixer->removeIdleClient(this);
        // The mixer's list and the default output are two memberships.
        ZuAudioChannel* output = mixer->defaultOutputChannel();
        if (output && output != this)
            output->removeSource(this, -1);
        mixer->removeChannel(this);
    }
    // The transport is dropped last because captureInput reads m_transport on the audio thread; by
    // now recording is off and the strip has left the output and the mixer.
    if (m_transport) {
        m_transport->removeTask(this);
        m_transport->release();
        m_transport = nullptr;
    }
}

// --- Recording -----------------------------------------------------------------

void ZuAudioTrackChannel::updateRecordState()
{
    // Works as a toggle on each notice. Without a take, one starts if the strip is armed and the
    // transport is running with its Record value on. With a take running, the notice ends it
    // whatever the transport's state, and only a later notice can start another.
    const QGuiValue* transportRecord = m_transport ? m_transport->valueById(ZuTransport::RecordId) : nullptr;
    const bool transportRecording =
        m_transport && m_transport->isRunning() && transportRecord && transportRecord->value() > 0.0;
    if (!m_recording.load() && m_record->value() > 0.0 && transportRecording) {
        startRecording();
        routeSources();
        return;
    }
    if (m_recording.load())
        stopRecording();
    routeSources();
}

// The status line is cleared only if it still shows this strip's own message, so a text set by
// someone else in the meantime stays.
void ZuAudioTrackChannel::startRecording()
{
    if (m_recording.load())
        return;
    const QString reason = beginTake();
    ZuApplication* application = ZuApplication::current();
    if (!application)
        return;
    if (!reason.isEmpty()) {
        m_noTakeText = tr("%1 records nothing: %2").arg(nodeName(), reason);
        application->setStatusText(m_noTakeText);
    } else if (!m_noTakeText.isEmpty() && application->statusText() == m_noTakeText) {
        // The take runs now: the old reason no longer holds.
        application->setStatusText(QString());
    }
}

// Prepares everything first and raises the recording flag last. Each early return happens before
// m_takeFile is set, so a failed start leaves the strip without a take, and endTake has nothing to
// do.
QString ZuAudioTrackChannel::beginTake()
{
    ZuAudioProcess* input = m_inputSource.data();
    if (!input)
        return tr("choose its input with the track's Input button.");
    if (!m_trackPlayer)
        return tr("the track has no player.");
    ZuApplication* application = ZuApplication::current();
    const QString folder = application
                               ? application->pathFor(kRecordLocation, QString::number(m_trackPlayer->index()))
                               : QString();
    if (folder.isEmpty())
        return tr("no open project has a folder for recordings.");
    // The count is fixed for the whole take: captureInput skips blocks with any other number of
    // channels.
    const int channels = input->outputChannelCount();
    if (channels <= 0 || channels > ZuAudioFile::kMaxChannels)
        return tr("its input has no channels to record.");
    const QString noFile = tr("no take file can be made in %1.").arg(QDir::toNativeSeparators(folder));
    // The folder must exist before liesInFolder is asked, since a missing folder has no canonical
    // path.
    if (!QDir().mkpath(folder))
        return noFile;
    const QString path = QDir(folder).absoluteFilePath(takeBaseName(m_trackPlayer->nodeName()));
    if (!liesInFolder(path, folder))
        return noFile;

    const double rate = sampleRate();
    // The take has no owner, so each failure path below has to release it.
    auto* take = new ZuWaveFile(QString(), nullptr);
    take->setSampleRate(rate);
    take->setBitsPerSample(kTakeBits);
    take->setChannels(channels);
    if (!take->createFile(path, false, true)) {
        take->release();
        return noFile;
    }
    // Checks the name the file object reports after creation, not the one requested. The name is
    // copied before the release, and the file is closed before it is removed.
    if (!liesInFolder(take->fileName(), folder)) {
        const QString stray = take->fileName();
        take->close();
        take->release();
        QFile::remove(stray);
        return noFile;
    }

    // Driver latencies cannot change during a take: a driver change
    // reconnects the input, which ends it.
    qint64 latency = 0;
    ZuAudioSys* audio = ZuAudioSys::instance();
    // Only latencies the input does not compensate itself are added up. With 256 frames in and 512
    // out the sum is 768, so a first block at position 48000 puts the take's start at 47232.
    if (ZuAbstractAudio* device = audio ? audio->device() : nullptr) {
        if (!input->inputLatencyCompensated())
            latency += device->inputLatency();
        if (!input->outputLatencyCompensated())
            latency += device->outputLatency();
    }
    {
        // Ring and take file change under one hold of the idle mutex, so a drain never writes an
        // old ring into a new file.
        std::lock_guard<std::mutex> idle(m_idleMutex);
        prepareRecordRing(channels, rate);
        m_takeFile = take;
        m_framesWritten = 0;
        m_headerFrames = 0;
        m_takeWriteFailed = false;
        // The mixer thread's header updates read it.
        m_takeRate = rate;
    }
    m_latencyFrames = latency;
    m_recordStart.store(kUnknownStart);
    m_overrunFrames.store(0);
    resetLivePeaks(channels);
    // The release store pairs with the acquire load in mixSources: an audio block that sees the
    // flag also sees the ring, the latency and the reset start.
    m_recording.store(true, std::memory_order_release);
    return QString();
}

// The sample storage is allocated before the lock and the old storage is freed after it, when the
// local goes out of scope, so the audio thread does not wait for either.
void ZuAudioTrackChannel::prepareRecordRing(int channels, double rate)
{
    const qint64 frames = ringFramesFor(rate);
    std::vector<std::vector<float>> ring(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
    // Off the render while the ring is replaced.
    lock();
    m_ring.swap(ring);
    m_scratch.assign(size_t(channels), nullptr);
    m_ringChannels = channels;
    m_ringFrames = frames;
    m_writePosition.store(0);
    m_readPosition.store(0);
    unlock();
}

// The swapped-out storage is freed on return, after the unlock. A frame count of zero tells the
// capture and drain methods there is no ring, and keeps them from taking a remainder by zero.
void ZuAudioTrackChannel::freeRecordRing()
{
    std::vector<std::vector<float>> old;
    lock();
    m_ring.swap(old);
    m_scratch.clear();
    m_ringChannels = 0;
    m_ringFrames = 0;
    m_writePosition.store(0);
    m_readPosition.store(0);
    unlock();
}

void ZuAudioTrackChannel::resetLivePeaks(int channels)
{
    std::lock_guard<std::mutex> peaks(m_peakMutex);
    m_livePeaks.clear();
    for (int c = 0; c < channels; ++c)
        m_livePeaks.append(QByteArray());
    // Starting both at zero keeps the minimum at or below zero and the maximum at or above it, so
    // addLivePeaks can negate the minimum to get a magnitude.
    m_peakMin.fill(0.0f, channels);
    m_peakMax.fill(0.0f, channels);
    m_peakFrameCount = 0;
    m_peakGroups = 0;
}

// May be called at any time: without a take file it returns after clearing the flag. The caller
// must not hold the process lock, because the idle mutex is taken here.
void ZuAudioTrackChannel::endTake(bool addClip)
{
    m_recording.store(false);
    // Every block that saw the flag has left before the rest is written:
    // afterwards the audio thread no longer touches the ring.
    lock();
    unlock();
    ZuWaveFile* take = nullptr;
    qint64 frames = 0;
    {
        // A running drain ends first, so one thread at a time writes the take.
        std::lock_guard<std::mutex> idle(m_idleMutex);
        take = m_takeFile;
        if (!take)
            return;
        flushRing();
        frames = m_framesWritten;
        m_takeFile = nullptr;
        m_framesWritten = 0;
        freeRecordRing();
    }
    resetLivePeaks(0);
    const QString path = take->fileName();
    // Uses the take's own rate: 96000 frames at 48000 Hz make 2.0 seconds.
    if (frames > 0)
        take->setDuration(double(frames) / m_takeRate);
    take->close();
    take->release();
    const qint64 overruns = m_overrunFrames.load();
    if (overruns > 0)
        qWarning("Recording %s: the ring overran, %lld frames were lost", qPrintable(path), overruns);
    if (frames <= 0) {
        // A take without frames leaves no file behind.
        QFile::remove(path);
        return;
    }
    // With frames written the start is known, because captureInput stores it before it copies the
    // first block.
    if (addClip)
        addRecordedClip(path, frames, m_recordStart.load());
}

// Audio thread.
bool ZuAudioTrackChannel::mixSources()
{
    // The flag and the player are each read once per block, so the player that was blocked is the
    // one unblocked, even if the take ends or the player changes meanwhile.
    const bool recording = m_recording.load(std::memory_order_acquire);
    ZuAudioProcess* player = recording ? m_renderPlayer.load() : nullptr;
    // The track's clips stay silent during a take.
    if (player)
        player->setBlocked(true);
    const bool has = ZuAudioChannel::mixSources();
    if (player)
        player->setBlocked(false);
    if (recording)
        captureInput();
    return has;
}

// Audio thread.
void ZuAudioTrackChannel::captureInput()
{
    ZuAudioProcess* input = m_renderInput.load();
    if (!input || !m_transport)
        return;
    const qint64 position = m_transport->samplePosition();
    if (position < 0)
        return;
    // The first block with a valid position fixes the start. It may be negative: position 0 with
    // 768 frames of latency gives -768, which is still above the unknown mark and so counts as
    // known.
    if (m_recordStart.load(std::memory_order_relaxed) <= kUnknownStart)
        m_recordStart.store(position - m_latencyFrames, std::memory_order_relaxed);
    // Runs once per cycle; later calls answer the same block.
    const bool has = input->process();
    const ZuAudioBuffer* block = input->output();
    if (!block || block->channelCount() != m_ringChannels || m_ringFrames <= 0)
        return;
    const qint64 frames = block->frameCount();
    const qint64 write = m_writePosition.load(std::memory_order_relaxed);
    // Positions only grow during a take; just the index wraps. In a ring of 180224 frames with
    // 200000 written and 40960 read, 159040 are waiting and 21184 are free.
    const qint64 free = m_ringFrames - (write - m_readPosition.load(std::memory_order_acquire));
    if (frames > free) {
        // The writer fell behind by a whole ring: the block is dropped and
        // counted, never written over frames still waiting.
        m_overrunFrames.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    // Copies in two pieces where the block crosses the ring's end: 512 frames at position 180000
    // of 180224 go as 224 at the end and 288 from index 0. An input without signal is written as
    // zeros, so silence keeps its length in the take.
    for (qint64 done = 0; done < frames;) {
        const qint64 index = (write + done) % m_ringFrames;
        const qint64 count = std::min(frames - done, m_ringFrames - index);
        for (int c = 0; c < m_ringChannels; ++c) {
            float* to = m_ring[size_t(c)].data() + index;
            const float* from = block->channel(c);
            if (has && from)
                std::memcpy(to, from + done, size_t(count) * sizeof(float));
            else
                std::memset(to, 0, size_t(count) * sizeof(float));
        }
        done += count;
    }
    // Published only after the copy, so the reader never sees a position whose frames are not
    // there yet.
    m_writePosition.store(write + frames, std::memory_order_release);
}

// Mixer thread.
void ZuAudioTrackChannel::idleWork()
{
    // Held through the refill as well, so replaceTrackPlayer waits for a refill in progress before
    // it lets the old player go.
    std::lock_guard<std::mutex> idle(m_idleMutex);
    drainRing();
    // The input has no idle work; the player refills its read-ahead.
    if (m_idlePlayer)
        m_idlePlayer->idleWork();
}

// Mixer thread, under the idle mutex.
void ZuAudioTrackChannel::drainRing()
{
    if (!m_takeFile || m_ringFrames <= 0)
        return;
    const qint64 written = m_writePosition.load(std::memory_order_acquire);
    qint64 read = m_readPosition.load(std::memory_order_relaxed);
    // Less than a chunk stays in the ring for a later pass or for flushRing. With 20000 frames
    // waiting, two chunks are written and 3616 remain.
    while (written - read >= kDrainChunkFrames) {
        const qint64 index = read % m_ringFrames;
        const qint64 count = std::min<qint64>(kDrainChunkFrames, m_ringFrames - index);
        addLivePeaks(index, count);
        writeTakeFrames(index, count);
        read += count;
        // The audio thread may reuse these frames from now on.
        m_readPosition.store(read, std::memory_order_release);
    }
    updateTakeHeader();
}

// Mixer thread, under the idle mutex.
void ZuAudioTrackChannel::updateTakeHeader()
{
    // At 48000 Hz the update is due after 48000 frames, which the sixth chunk reaches with 49152.
    // If the update or the flush fails, m_headerFrames stays put and the next pass tries again.
    if (m_takeWriteFailed || m_framesWritten - m_headerFrames < qint64(m_takeRate * kHeaderUpdateSeconds))
        return;
    // Until the take is closed its header is the only record of its length:
    // a take cut short by a crash reads up to the last update.
    if (m_takeFile->updateHeader() && m_takeFile->flush())
        m_headerFrames = m_framesWritten;
}

// GUI thread, under the idle mutex, after the audio thread left the ring.
void ZuAudioTrackChannel::flushRing()
{
    // Writes what is left, in two pieces if it wraps. No peaks are built, since endTake clears
    // them right afterwards. The read position advances even when a write fails, so the loop ends.
    if (m_ringFrames <= 0)
        return;
    const qint64 written = m_writePosition.load(std::memory_order_acquire);
    qint64 read = m_readPosition.load(std::memory_order_relaxed);
    while (read < written) {
        const qint64 index = read % m_ringFrames;
        const qint64 count = std::min(written - read, m_ringFrames - index);
        writeTakeFrames(index, count);
        read += count;
    }
    m_readPosition.store(read, std::memory_order_release);
}

// The pointers in m_scratch cover one unbroken run, so callers must cap the count at the ring's
// end. After a failure further frames are discarded while the reader moves on, which keeps the
// ring from filling up.
void ZuAudioTrackChannel::writeTakeFrames(qint64 index, qint64 count)
{
    if (m_takeWriteFailed)
        return;
    for (int c = 0; c < m_ringChannels; ++c)
        m_scratch[size_t(c)] = m_ring[size_t(c)].data() + index;
    if (m_takeFile->writeFrames(m_scratch.data(), m_framesWritten, count)) {
        m_framesWritten += count;
        return;
    }
    // What reached the file stays a valid take; the rest is lost.
    m_takeWriteFailed = true;
    qWarning("Recording %s: writing the take failed", qPrintable(m_takeFile->fileName()));
}

// Mixer thread.
void ZuAudioTrackChannel::addLivePeaks(qint64 index, qint64 count)
{
    bool notice = false;
    {
        // Taken while the idle mutex is held, so code that holds the peak mutex must not start or
        // end a take.
        std::lock_guard<std::mutex> peaks(m_peakMutex);
        // Peaks are reset outside the idle mutex, so the two channel counts can differ for a
        // moment; the smaller one keeps both lists in range.
        const int channels = std::min(m_ringChannels, int(m_livePeaks.size()));
        for (qint64 i = index; i < index + count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const float sample = m_ring[size_t(c)][size_t(i)];
                m_peakMin[c] = std::min(m_peakMin[c], sample);
                m_peakMax[c] = std::max(m_peakMax[c], sample);
            }
            // Groups run on across chunks. After 256 frames with a minimum of -0.5 and a maximum
            // of 0.25, each channel gets the bytes for 0.5 and 0.25, in that order.
            if (++m_peakFrameCount < kPeakGroupFrames)
                continue;
            ++m_peakGroups;
            m_peakFrameCount = 0;
            for (int c = 0; c < channels; ++c) {
                // Louder input draws full scale, as the peak files do.
                m_livePeaks[c].append(ZuAudioImageFile::magnitudeByte(-m_peakMin[c]));
                m_livePeaks[c].append(ZuAudioImageFile::magnitudeByte(m_peakMax[c]));
                m_peakMin[c] = 0.0f;
                m_peakMax[c] = 0.0f;
            }
        }
        if (m_peakGroups >= kPeakGroupsPerNotice) {
            m_peakGroups -= kPeakGroupsPerNotice;
            notice = true;
        }
    }
    // The track and its views live on the GUI thread: the meter tick tells it.
    if (notice)
        m_peakNotices.fetch_add(1, std::memory_order_relaxed);
}

void ZuAudioTrackChannel::meterTick(float falloff)
{
    ZuAudioChannel::meterTick(falloff);
    // The exchange takes all waiting notices at once, so one added meanwhile is kept for the next
    // tick. Without a track they are dropped.
    for (int n = m_peakNotices.exchange(0, std::memory_order_relaxed); n > 0; --n) {
        if (IZuAudioTrack* owner = track())
            owner->livePeaksChanged();
    }
}

// Converts with the take's rate rather than the current one: start 47232 and 96000 frames at 48000
// Hz become 0.984 and 2.0 seconds.
void ZuAudioTrackChannel::addRecordedClip(const QString& path, qint64 frames, qint64 start)
{
    if (IZuAudioTrack* owner = track())
        owner->addRecordedTake(path, double(start) / m_takeRate, double(frames) / m_takeRate);
}

double ZuAudioTrackChannel::recordStartSeconds() const
{
    const qint64 start = m_recordStart.load();
    if (!m_recording.load() || start <= kUnknownStart || m_takeRate <= 0.0)
        return -1.0;
    return double(start) / m_takeRate;
}

double ZuAudioTrackChannel::recordedSeconds() const
{
    if (!m_recording.load() || m_takeRate <= 0.0)
        return -1.0;
    // Counts what the audio thread has put in the ring, so it runs ahead of the frames already in
    // the file.
    return double(m_writePosition.load()) / m_takeRate;
}

// --- Transport -----------------------------------------------------------------

void ZuAudioTrackChannel::transportStarted()
{
    updateRecordState();
}

void ZuAudioTrackChannel::transportStopped()
{
    updateRecordState();
}

void ZuAudioTrackChannel::recordChanged(bool)
{
    // The argument is not needed: updateRecordState reads the transport's own Record value.
    updateRecordState();
}

void ZuAudioTrackChannel::positionChanged(double)
{
    // A position notice during a take ends it, since a take has a single start.
    updateRecordState();
}

// --- Values, panels and colour -------------------------------------------------

void ZuAudioTrackChannel::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    switch (value->id()) {
    case NameId:
        // The name value works as a trigger: above zero its text is applied, then it is set back
        // to zero for the next entry. The track is told even when the strip already has that name.
        if (value->value() > 0.0) {
            const QString text = value->text();
            if (text != nodeName())
                setName(text);
            value->setStoredValue(0.0);
            renameTrack(text);
        }
        break;
    case RecordId:
        // Arming while the transport records starts a take at once, and disarming ends it.
        updateRecordState();
        break;
    case MonitorId:
        routeSources();
        break;
    case InputId:
        if (!m_showingInput)
            chooseInput();
        break;
    default:
        ZuAudioChannel::valueChanged(value);
        break;
    }
}

void ZuAudioTrackChannel::renameTrack(const QString& name)
{
    if (IZuAudioTrack* owner = track())
        owner->renameTrack(name);
}

bool ZuAudioTrackChannel::checkCondition(const QString& condition)
{
    if (condition == kConditionChannel)
        return true;
    if (condition == kConditionAccess)
        return canEditColor();
    // Other conditions are refused here without asking the base class.
    return false;
}

IZuColorHandler* ZuAudioTrackChannel::colorHandler()
{
    return this;
}

QColor ZuAudioTrackChannel::color() const
{
    IZuAudioTrack* owner = track();
    // Without a track the strip shows plain red.
    return owner ? owner->trackColor() : kNoTrackColor;
}

void ZuAudioTrackChannel::setColor(const QColor& color)
{
    if (IZuAudioTrack* owner = track())
        owner->setTrackColor(color);
}

bool ZuAudioTrackChannel::canEditColor() const
{
    IZuAudioTrack* owner = track();
    return owner && owner->canEditTrack();
}

// --- Node ----------------------------------------------------------------------

void ZuAudioTrackChannel::setName(const QString& name)
{
    ZuAudioChannel::setName(name);
    if (m_trackPlayer)
        m_trackPlayer->setName(name);
    emit processNameChanged(this);
}

void ZuAudioTrackChannel::setSelected(bool selected)
{
    // Selecting the track may select this strip again; the flag ends that circle at the nested
    // call.
    if (m_selectingTrack)
        return;
    m_selectingTrack = true;
    ZuAudioChannel::setSelected(selected);
    if (IZuAudioTrack* owner = track())
        owner->selectTrack(selected);
    m_selectingTrack = false;
}

bool ZuAudioTrackChannel::writeProperties(QDomElement& element, QDomElement& properties)
{
    // Saves the stored name rather than the connected source, so an input that is absent now is
    // still remembered.
    writeStringAttribute(properties, kInputSourceAttribute, m_inputSourceName);
    return ZuAudioChannel::writeProperties(element, properties);
}

bool ZuAudioTrackChannel::readProperties(const QDomElement& element, const QDomElement& properties)
{
    // Looks in the properties first, then on the element, and otherwise keeps the present name.
    // Nothing is connected here; attach and audioSettingsChanged do that through reconnectInput.
    const QDomElement& holder = properties.hasAttribute(kInputSourceAttribute) ? properties : element;
    m_inputSourceName = readStringAttribute(holder, kInputSourceAttribute, m_inputSourceName);
    return ZuAudioChannel::readProperties(element, properties);
}
