/*
 * Previews one audio file by passing its samples through a ring between two threads, with the GUI
 * thread in control. A value change reaches valueChanged, which loads a file, seeks or sets the
 * playing flag; loading and seeking rewind the stream counters under m_mutex and the process lock.
 * fillReadAhead then reads from the file at the system's rate and publishes m_writeFrame, while
 * process copies blocks out and publishes m_readFrame. The audio thread reports the end of
 * playback through m_endReached, and the timer turns that into a change of the Play value.
 */
#include "audio/zuaudiofileplayer.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioring.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace {

const QString kRootKey = QStringLiteral("audioFileBrowser/root");
const QString kDefaultFolder = QStringLiteral("/soundDist/music");
const QString kWavSuffix = QStringLiteral(".wav");
const QString kAifSuffix = QStringLiteral(".aif");
// The end of playback is checked this many frames before the file's end.
constexpr qint64 kEndMargin = 2;
// Frames read from the file in one go.
constexpr qint64 kFillChunk = 4096;

// The factory sits in a function-local static, so it is constructed on first use and does not
// depend on the order in which other statics are initialised. It starts empty, which openPanel
// takes as no browser.
ZuAudioFilePlayer::BrowserFactory& browserFactory()
{
    static ZuAudioFilePlayer::BrowserFactory factory;
    return factory;
}

// The suffix match is case-sensitive: kick.wav is listed, kick.WAV and kick.aiff are not.
bool isPreviewFile(const QFileInfo& info)
{
    const QString name = info.fileName();
    return !info.isSymLink() && !info.isHidden()
           && (name.endsWith(kWavSuffix, Qt::CaseSensitive) || name.endsWith(kAifSuffix, Qt::CaseSensitive));
}

} // namespace

void ZuAudioFilePlayer::setBrowserFactory(BrowserFactory factory)
{
    browserFactory() = std::move(factory);
}

ZuAudioFilePlayer::ZuAudioFilePlayer()
    : ZuAudioValueContainer(QStringLiteral("ZuAudioFilePlayer"), nullptr, nullptr)
{
    setName(QStringLiteral("Audio file player"));
    setBusType(kBusTypeStereo, 0);
    setContainerNumber(kContainerNumber);
    addValue(QStringLiteral("Play"), PlayId, 0.0, true, false);
    addValue(QStringLiteral("Locate"), LocateId, 0.0, true, false);
    addValue(QStringLiteral("Loop"), LoopId, 0.0, true, false);
    addValue(QStringLiteral("AutoPlay"), AutoPlayId, 0.0, true, false);
    addValue(QStringLiteral("AudioFiles"), AudioFilesId, 0.0, true, false);

    QString root;
    if (const std::unique_ptr<QSettings> settings = ZuSettingsStore::open())
        root = settings->value(kRootKey).toString();
    if (root.isEmpty())
        root = QDir(applicationDirPath()).absolutePath() + kDefaultFolder;
    // The folder comes after the values, because setFolder writes the menu of AudioFiles.
    setFolder(root);
    registerWithMixer();
}

ZuAudioFilePlayer::~ZuAudioFilePlayer()
{
    // No idle pass reaches the player once the mixer has let it go.
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->removeIdleClient(this);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        lock();
        m_ready = false;
        if (m_audioFile)
            m_audioFile->release();
        delete m_playBuffer;
        m_playBuffer = nullptr;
        freeRing();
    }
    if (const std::unique_ptr<QSettings> settings = ZuSettingsStore::open()) {
        settings->setValue(kRootKey, m_folder);
        ZuSettingsStore::save(*settings);
    }
    // The window works on this player's values.
    delete m_browser.data();
}

QGuiValue* ZuAudioFilePlayer::value(ValueId id)
{
    return ZuValueContainer::valueById(id);
}

// Does nothing while there is no mixer. setAudioFile calls it again, so a mixer that appears after
// construction is found at the next file load.
void ZuAudioFilePlayer::registerWithMixer()
{
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->addIdleClient(this);
}

// The menu holds bare file names in case-insensitive order, and the AudioFiles value is an index
// into it; valueChanged rebuilds the path from folder, slash and name. A folder that does not
// exist gives an empty menu.
void ZuAudioFilePlayer::setFolder(const QString& folder)
{
    m_folder = folder;
    QStringList names;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        if (isPreviewFile(info))
            names.append(info.fileName());
    }
    value(AudioFilesId)->setMenuItems(names);
}

QString ZuAudioFilePlayer::folder() const
{
    return m_folder;
}

// The new file is opened and loaded before the player's locks are taken, so that disk access does
// not hold up the audio thread; the locked part swaps the file and rebuilds the ring. A file that
// fails to load leaves the player without one: the previous file is released all the same.
void ZuAudioFilePlayer::setAudioFile(const QString& path)
{
    if (m_audioFile && m_audioFile->fileName() == path)
        return;
    // The mixer's mutex comes before the player's.
    registerWithMixer();
    ZuAudioFile* opened = nullptr;
    if (!path.isEmpty()) {
        opened = ZuAudioFile::create(path, nullptr);
        if (opened && !opened->load()) {
            opened->release();
            opened = nullptr;
        }
    }
    // Noted before the swap, because m_audioFile already means the new file when Play is reset
    // below. If a non-empty path fails to load and there was no file before, nothing has changed
    // and no signal goes out.
    const bool hadFile = m_audioFile;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        lock();
        m_playing.store(false);
        if (m_audioFile)
            m_audioFile->release();
        m_audioFile = opened;
        prepare(0);
        unlock();
    }
    // Values change outside the locks: their handlers take them again.
    if (hadFile)
        value(PlayId)->setValue(0.0);
    if (opened && value(AutoPlayId)->value() > 0)
        value(PlayId)->setValue(1.0);
    if (opened || hadFile || path.isEmpty())
        emit audioFileChanged();
}

ZuAudioFile* ZuAudioFilePlayer::audioFile() const
{
    return m_audioFile;
}

double ZuAudioFilePlayer::duration() const
{
    return m_audioFile ? m_audioFile->length() : 0.0;
}

double ZuAudioFilePlayer::position() const
{
    // m_rate stays 0 until prepare has run with a file, and the test keeps the division away from
    // it. 96000 frames at 48000 Hz give 2.0 seconds.
    if (!m_audioFile || !(m_rate > 0))
        return 0.0;
    return double(m_position.load(std::memory_order_acquire)) / m_rate;
}

void ZuAudioFilePlayer::setRewindOnStop(bool rewind)
{
    m_rewindOnStop = rewind;
}

bool ZuAudioFilePlayer::rewindOnStop() const
{
    return m_rewindOnStop;
}

void ZuAudioFilePlayer::openPanel()
{
    // m_browser is a QPointer, so a window that has been deleted reads as null here and is made
    // anew.
    if (!m_browser && browserFactory())
        m_browser = browserFactory()(m_folder, nullptr, this);
    if (m_browser)
        m_browser->show();
}

QWidget* ZuAudioFilePlayer::browser() const
{
    return m_browser;
}

void ZuAudioFilePlayer::freeRing()
{
    m_ring.clear();
    m_ringPointers.clear();
    m_ringFrames = 0;
}

// Brings the play buffer and the ring in line with file, block size and rate, reallocating them
// just where a size has changed, then empties the stream so that filling starts at fromFrame.
// m_ready ends up true only if ring length, block length and channel count are above 0; without it
// neither process nor fillReadAhead touches the buffers.
void ZuAudioFilePlayer::prepare(qint64 fromFrame)
{
    m_ready = false;
    if (!m_audioFile) {
        delete m_playBuffer;
        m_playBuffer = nullptr;
        freeRing();
        m_totalFrames = 0;
        restartReadAhead(0);
        return;
    }
    const int channels = m_audioFile->channels();
    const int frames = blockSize() > 0 ? blockSize() : (output() ? output()->frameCount() : 0);
    if (!m_playBuffer || m_playBuffer->channelCount() != channels || m_playBuffer->frameCount() != frames) {
        delete m_playBuffer;
        m_playBuffer = new ZuAudioBuffer(frames, channels);
    }
    m_rate = sampleRate();
    const qint64 ringFrames = qint64(m_rate * kReadAheadSeconds) & ZuAudioRing::kAlignMask;
    if (ringFrames != m_ringFrames || int(m_ring.size()) != channels) {
        freeRing();
        if (ringFrames > 0 && channels > 0) {
            m_ring.assign(size_t(channels), std::vector<float>(size_t(ringFrames)));
            m_ringPointers.assign(size_t(channels), nullptr);
            m_ringFrames = ringFrames;
        }
    }
    // Counted at the system's rate, not the file's: a 10 second file recorded at 44100 Hz has
    // 480000 frames in a 48000 Hz system. m_position and m_fillFile use the same unit, and the
    // reader converts to file frames.
    m_totalFrames = qint64(m_rate * m_audioFile->length());
    restartReadAhead(fromFrame);
    m_ready = m_ringFrames > 0 && frames > 0 && channels > 0;
}

// Equal counters mean an empty ring, so samples from the old place are dropped without clearing
// any memory. Both locks are needed, since the filler and the audio thread each advance one of
// these counters.
void ZuAudioFilePlayer::restartReadAhead(qint64 fromFrame)
{
    m_reader.reset();
    m_readFrame.store(0, std::memory_order_release);
    m_writeFrame.store(0, std::memory_order_release);
    m_failedAt.store(-1, std::memory_order_release);
    m_restartRequested.store(false, std::memory_order_release);
    m_fillFile = fromFrame;
    m_position.store(fromFrame, std::memory_order_release);
}

void ZuAudioFilePlayer::blockSizeChanged()
{
    ZuAudioValueContainer::blockSizeChanged();
    std::lock_guard<std::mutex> guard(m_mutex);
    lock();
    prepare(m_position.load(std::memory_order_acquire));
    unlock();
}

void ZuAudioFilePlayer::sampleRateChanged()
{
    ZuAudioValueContainer::sampleRateChanged();
    std::lock_guard<std::mutex> guard(m_mutex);
    lock();
    // prepare replaces m_rate, so the old rate has to be read first. The position keeps its place
    // in time: frame 88200 at 44100 Hz becomes frame 96000 at 48000 Hz.
    const double oldRate = m_rate;
    qint64 from = m_position.load(std::memory_order_acquire);
    const double newRate = sampleRate();
    if (oldRate > 0 && newRate > 0)
        from = qint64(double(from) / oldRate * newRate);
    prepare(from);
    unlock();
}

void ZuAudioFilePlayer::idleWork()
{
    fillReadAhead();
}

// Mixer thread.
void ZuAudioFilePlayer::fillReadAhead()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The test of m_totalFrames also keeps a looping file without frames out of the loop below,
    // where each pass would read 0 frames and the free space would never run out.
    if (!m_ready || !m_audioFile || m_ringFrames <= 0 || m_totalFrames <= 0)
        return;
    // process asks for this after a failed read in loop mode. The stream counters go on from where
    // they are, and just the file frame returns to 0.
    if (m_restartRequested.exchange(false, std::memory_order_acquire)) {
        m_failedAt.store(-1, std::memory_order_release);
        m_fillFile = 0;
    }
    if (m_failedAt.load(std::memory_order_acquire) >= 0)
        return;
    qint64 write = m_writeFrame.load(std::memory_order_relaxed);
    for (;;) {
        // Never past one ring ahead of what the audio thread has read, so
        // no frame it may still copy is written over.
        const qint64 free = m_readFrame.load(std::memory_order_acquire) + m_ringFrames - write;
        if (free <= 0)
            break;
        if (m_fillFile >= m_totalFrames) {
            // The loop flag is read afresh here, so switching it on before the end is heard still
            // queues the next lap behind the current one.
            if (!m_loop.load())
                break;
            m_fillFile = 0;
        }
        // Each read stays within one contiguous stretch of the ring and of the file. With a ring
        // of 96000 frames, m_readFrame at 1000 and write at 90000, 7000 frames are free: the
        // passes write 4096, then 1904 up to the ring's end, then 1000 from index 0.
        const qint64 index = write % m_ringFrames;
        const qint64 count =
            std::min({free, m_ringFrames - index, m_totalFrames - m_fillFile, kFillChunk});
        for (size_t c = 0; c < m_ring.size(); ++c)
            m_ringPointers[c] = m_ring[c].data() + index;
        if (!m_reader.read(m_audioFile, m_rate, m_ringPointers.data(), m_fillFile, count, nullptr)) {
            // Marks where the good samples stop, so that process can still play whole blocks lying
            // before it. Later passes return early until a restart clears the mark.
            m_failedAt.store(write, std::memory_order_release);
            break;
        }
        write += count;
        m_fillFile += count;
        // The samples before the position that shows them.
        m_writeFrame.store(write, std::memory_order_release);
    }
}

// The counters are loaded one after the other. Filling and playback may both move on in between,
// so the difference can come out negative and is held at 0.
qint64 ZuAudioFilePlayer::readAheadFrames() const
{
    return std::max<qint64>(0, m_writeFrame.load(std::memory_order_acquire)
                                   - m_readFrame.load(std::memory_order_acquire));
}

qint64 ZuAudioFilePlayer::readAheadCapacity() const
{
    return m_ringFrames;
}

// Audio thread.
bool ZuAudioFilePlayer::process()
{
    if (!needsProcessing())
        return hasOutput();
    clearOutput();
    ZuAudioBuffer* out = output();
    if (!m_ready || !m_playBuffer || !out || !m_playing.load(std::memory_order_acquire))
        return finishProcessing(false);

    const qint64 total = m_totalFrames;
    qint64 position = m_position.load(std::memory_order_relaxed);
    const qint64 left = total - position;
    if (left <= 0)
        return finishProcessing(false);
    // A block stops at the file's end and does not run into the next lap; the rest of the play
    // buffer is zeroed below.
    const qint64 n = std::min({left, qint64(blockSize()), qint64(m_playBuffer->frameCount()),
                               qint64(out->frameCount())});
    if (n <= 0)
        return finishProcessing(false);

    // The audio thread is the one that advances m_readFrame, so a relaxed load is enough. The
    // acquire on m_writeFrame pairs with the filler's release and makes the samples before that
    // frame visible here.
    const qint64 read = m_readFrame.load(std::memory_order_relaxed);
    const qint64 write = m_writeFrame.load(std::memory_order_acquire);
    // Without enough frames for the block the output stays silent and the position stands still,
    // so a late filler causes a gap but skips nothing.
    if (write - read < n) {
        const qint64 failedAt = m_failedAt.load(std::memory_order_acquire);
        // The frames left before the failure are too few for this block; moving m_readFrame up to
        // write drops them.
        if (failedAt >= 0 && write == failedAt) {
            // A failed read ends playback as the file's end does; a loop
            // starts over from the file's first frame.
            m_readFrame.store(write, std::memory_order_release);
            if (m_loop.load()) {
                m_position.store(0, std::memory_order_release);
                m_restartRequested.store(true, std::memory_order_release);
            } else {
                m_playing.store(false, std::memory_order_release);
                m_endReached.store(true, std::memory_order_release);
            }
        }
        // Otherwise the filler has not caught up yet.
        return finishProcessing(false);
    }

    const qint64 index = read % m_ringFrames;
    for (int c = 0; c < m_playBuffer->channelCount(); ++c) {
        float* target = m_playBuffer->channel(c);
        ZuAudioRing::copyCircular(target, m_ring[size_t(c)].data(), m_ringFrames, index, n);
        std::fill(target + n, target + m_playBuffer->frameCount(), 0.0f);
    }
    qint64 consumed = n;
    position += n;
    // Example with 130 frames in the file and blocks of 64: after two blocks the position is 128,
    // which reaches 130 - 2. When looping, 2 more frames count as consumed, so m_readFrame moves
    // to 130, where the filler began the next lap, and the position returns to 0.
    if (position >= total - kEndMargin) {
        if (m_loop.load()) {
            // The filler wrote the lap up to the file's end: the frames
            // left of it are passed over.
            consumed += total - position;
            position = 0;
        } else {
            m_playing.store(false, std::memory_order_release);
            m_endReached.store(true, std::memory_order_release);
        }
    }
    // Published after the copy, because the filler may overwrite these frames as soon as it sees
    // the new value.
    m_readFrame.store(read + consumed, std::memory_order_release);
    m_position.store(position, std::memory_order_release);
    out->addFrom(m_playBuffer);
    return finishProcessing(true);
}

void ZuAudioFilePlayer::valueChanged(QGuiValue* changed)
{
    if (!changed)
        return;
    const double x = changed->value();
    switch (changed->id()) {
    case PlayId:
        // The preview's play button also sets the transport's "Play".
        if (ZuTransport* transport = ZuTransport::instance()) {
            if (QGuiValue* play = transport->valueById(ZuTransport::PlayId))
                play->applyValue(1.0);
        }
        // Play cannot stay on without a file, so the value springs back to 0.
        if (x > 0 && !m_audioFile) {
            changed->setValue(0.0);
            return;
        }
        m_playing.store(x > 0, std::memory_order_release);
        if (x > 0)
            wakeUp();
        // The rewind goes through the Locate value, whose case below restarts the read-ahead.
        if (x == 0 && m_rewindOnStop)
            value(LocateId)->setValue(0.0);
        break;
    case LocateId: {
        if (!m_audioFile || m_locateGuard)
            return;
        const double length = m_audioFile->length();
        // Locate is a fraction of the file's length: 0.5 of 10 seconds at 48000 Hz restarts at
        // frame 240000. A value of 1.0 gives the length itself and is ignored, as is a negative
        // one.
        const double t = x * length;
        if (t < 0 || !(t < length))
            return;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            lock();
            restartReadAhead(qint64(t * m_rate));
            unlock();
        }
        wakeUp();
        emit located();
        break;
    }
    case LoopId:
        m_loop.store(x > 0);
        break;
    case AudioFilesId: {
        const QStringList items = changed->menuItems();
        const int i = int(x);
        if (x >= 0 && i < items.size())
            setAudioFile(m_folder + QLatin1Char('/') + items.at(i));
        break;
    }
    default:
        break;
    }
}

void ZuAudioFilePlayer::updateLocate()
{
    if (!m_audioFile || !(m_rate > 0))
        return;
    const double length = m_audioFile->length();
    if (!(length > 0))
        return;
    const double x = double(m_position.load(std::memory_order_acquire)) / m_rate / length;
    QGuiValue* locate = value(LocateId);
    if (locate->value() == x)
        return;
    // With the guard set, the LocateId case returns at once; otherwise showing the position would
    // itself seek and throw away the read-ahead.
    m_locateGuard = true;
    locate->setValue(x);
    m_locateGuard = false;
}

void ZuAudioFilePlayer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        ZuAudioValueContainer::timerEvent(event);
        return;
    }
    // The exchange clears the flag, so one end is handled once. Setting values is left to this
    // thread, as process just raises the flag.
    if (m_endReached.exchange(false, std::memory_order_acquire)) {
        value(PlayId)->setValue(0.0);
        updateLocate();
    }
    if (m_playing.load(std::memory_order_acquire)) {
        const int now = currentTimeMs();
        // The unsigned difference stays right when the millisecond counter wraps: from -256 to 256
        // it is 512, which is over 500. At 111 ms per tick the display moves about every fifth
        // tick.
        if (quint32(now) - quint32(m_lastLocateUpdate) > quint32(kLocateUpdateMs)) {
            m_lastLocateUpdate = now;
            updateLocate();
        }
        // The read-ahead needs the idle pass while the preview plays.
        if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
            mixer->wakeIdlePass();
        return;
    }
    // Nothing to watch until playback starts again; an end the render
    // marks meanwhile was shown above.
    if (!m_endReached.load(std::memory_order_acquire)) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// A locate while stopped comes here too: the idle pass refills the ring at the new place, and the
// timer stops itself again when it finds nothing playing.
void ZuAudioFilePlayer::wakeUp()
{
    if (!m_timerId)
        m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->wakeIdlePass();
}
