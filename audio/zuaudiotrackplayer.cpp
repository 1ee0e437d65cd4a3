/*
 * Renders the pieces of a play list ahead of time and hands them out block by block. An idle pass
 * runs fillReadAhead, which splits the work into contiguous stretches for renderRange, and process
 * later copies the finished frames. Both sides share one mapping: transport frame p sits at ring
 * index (p - m_ringBase) modulo m_ringSize, and resync sets it anew after a locate, a list change
 * or a new ring. Where both locks are held, m_mutex is taken first and the process lock second.
 * process itself never takes m_mutex, so it does not wait for a refill.
 */
#include "audio/zuaudiotrackplayer.h"

#include "audio/files/zuaudiofile.h"
#include "audio/izuplaypiece.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioring.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"

#include <mutex>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kFrameRounding = ZuTransport::kFrameRounding;
// A refill leaves an eighth of the ring free and skips fewer free frames.
constexpr int kRefillReserveDivisor = 8;
constexpr qint64 kMinRefillFrames = 8;
// A resync clears this many blocks (or half a second) at both ring ends.
constexpr int kResyncBlocks = 8;
constexpr double kResyncSeconds = 0.5;

// A count without a layout of its own, such as 3, gives kBusTypeNone, which adaptBusType takes as
// a reason to keep the present width.
int busTypeForChannels(int channels)
{
    switch (channels) {
    case 1:
        return kBusTypeMono;
    case 2:
        return kBusTypeStereo;
    case 6:
        return kBusType51;
    case 8:
        return kBusType71;
    default:
        return kBusTypeNone;
    }
}

// A changed list or position needs the idle pass to refill the ring.
void wakeIdlePass()
{
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->wakeIdlePass();
}

} // namespace

ZuAudioTrackPlayer::ZuAudioTrackPlayer(IZuPlayList* track)
    : ZuAudioProcess(QStringLiteral("ZuAudioTrackPlayer"), nullptr, nullptr)
    , m_track(track)
    , m_trackObject(track ? track->playListObject() : nullptr)
{
    // The ring is made before addTask, so that the transport's notices find it in place.
    if (track)
        setName(track->playListName());
    // Also prepares the ring.
    setBusType(kBusTypeStereo, 0);
    if (ZuTransport* transport = ZuTransport::instance()) {
        transport->addTask(this);
        readTransportValues();
    }
    if (track)
        track->watchPlayList(this, [this, track] { trackListChanged(track); });
}

ZuAudioTrackPlayer::~ZuAudioTrackPlayer()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (ZuTransport* transport = ZuTransport::instance())
            transport->removeTask(this);
        // process reads the ring under this lock, so the pages may go only while it is held.
        lock();
        freeRing();
        unlock();
    }
    releasePieces();
}

IZuPlayList* ZuAudioTrackPlayer::track() const
{
    // The guard turns null when the list's object dies; the bare interface pointer would not.
    return m_trackObject ? m_track : nullptr;
}

IZuPlayPiece* ZuAudioTrackPlayer::takePieceAt(double seconds)
{
    IZuPlayList* track = this->track();
    IZuPlayPiece* piece = track ? track->takePlayPiece(seconds) : nullptr;
    if (piece)
        m_pieces.append(piece);
    return piece;
}

void ZuAudioTrackPlayer::releasePieces()
{
    // The member list is emptied before the first call, so a piece that is being released is no
    // longer counted as held.
    const QList<IZuPlayPiece*> pieces = m_pieces;
    m_pieces.clear();
    for (IZuPlayPiece* piece : pieces)
        piece->releasePiece();
}

qint64 ZuAudioTrackPlayer::frames(double seconds) const
{
    // The cast cuts off the fraction after the rounding term is added. At 48000 Hz, 0.5 s gives
    // frame 24000.
    return qint64(seconds * m_cachedSampleRate + kFrameRounding);
}

qint64 ZuAudioTrackPlayer::transportFrame() const
{
    ZuTransport* transport = ZuTransport::instance();
    return transport ? transport->samplePosition() : 0;
}

// --- Ring --------------------------------------------------------------------

void ZuAudioTrackPlayer::freeRing()
{
    // Needs the process locked. Zero ring channels is the mark for "no ring" that fillReadAhead
    // and process test; m_ringSize keeps its value.
    m_cursors.clear();
    m_ringPages.reset();
    m_ringChannels = 0;
}

void ZuAudioTrackPlayer::prepareRing()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const int channels = outputChannelCount();
    const double rate = sampleRate();
    const int block = blockSize();
    // An unchanged shape keeps the audio already rendered, so every notice may call this freely.
    // After a failed allocation m_ringChannels is 0, and the next call tries again.
    if (m_ringChannels == channels && m_cachedSampleRate == rate && m_cachedBlockSize == block)
        return;
    lock();
    m_cachedSampleRate = rate;
    m_cachedBlockSize = block;
    // At 48000 Hz this is 96000 frames before the mask, which can only lower the number. A rate of
    // zero gives size 0 and so no ring.
    m_ringSize = rate > 0 ? int(qint64(rate * kRingSeconds) & ZuAudioRing::kAlignMask) : 0;
    freeRing();
    if (channels > 0 && m_ringSize > 0) {
        // Zeroed by the system page by page as the filler first writes
        // there, not all at once here: a project of many tracks opens
        // without touching seconds of samples for each.
        m_ringPages = ZuZeroPages(size_t(channels) * size_t(m_ringSize) * sizeof(float));
        if (m_ringPages.data()) {
            m_cursors.assign(size_t(channels), nullptr);
            m_ringChannels = channels;
            m_ringUntouched = true;
        }
    }
    unlock();
    resync();
}

// Empties the ring by setting the read and write positions to the same transport frame, which then
// sits at index 0. process gives no output until the filler has written at least a block beyond
// it. A negative transport frame counts as 0, since nothing is rendered before the song's start.
void ZuAudioTrackPlayer::resync()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // The audio thread reads the ring relative to its base.
    lock();
    m_writeIndex = 0;
    const qint64 position = std::max<qint64>(0, transportFrame());
    m_ringBase = position;
    // At 48000 Hz with blocks of 512 this is the larger of 4096 and 24000 frames. The cap at the
    // ring size keeps both fills inside their channel, even where they overlap.
    const qint64 n = std::min<qint64>(
        std::max<qint64>(qint64(kResyncBlocks) * m_cachedBlockSize, qint64(kResyncSeconds * m_cachedSampleRate)),
        m_ringSize);
    // A ring nothing was written to is zero already.
    if (!m_ringUntouched) {
        for (int c = 0; c < m_ringChannels; ++c) {
            float* channel = ringChannel(c);
            std::fill(channel, channel + n, 0.0f);
            std::fill(channel + m_ringSize - n, channel + m_ringSize, 0.0f);
        }
    }
    m_readPosition.store(position, std::memory_order_release);
    m_writePosition.store(position, std::memory_order_release);
    unlock();
}

// --- Refill (mixer thread) -----------------------------------------------------

void ZuAudioTrackPlayer::idleWork()
{
    fillReadAhead();
}

// Mixer thread.
void ZuAudioTrackPlayer::fillReadAhead()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // A ring that does not match the output's width waits for prepareRing.
    if (m_ringChannels == 0 || m_ringChannels != outputChannelCount())
        return;
    // The exchange takes and clears the request in one step, so one that process makes later is
    // kept for the next pass.
    if (m_resyncRequested.exchange(false))
        resync();
    const double rate = m_cachedSampleRate;
    const qint64 now = transportFrame();
    const double left = m_cycleLeft;
    const double right = m_cycleRight;
    qint64 e = 0;
    if (m_cycleActive.load()) {
        // With such locators restartAt switches the cycle off, and the rest of this pass renders
        // linearly.
        if (left >= right)
            restartAt(double(now) / rate);
        e = frames(right);
    }
    // One block past the end, so that the block holding the track's last
    // frames lies in the ring whole.
    if (!m_cycleActive.load()
        && double(m_writePosition.load(std::memory_order_relaxed)) >= m_endTime.load() * rate + m_cachedBlockSize)
        return;

    qint64 wp = m_writePosition.load(std::memory_order_relaxed);
    qint64 ahead = wp - now;
    const qint64 most = m_ringSize - m_ringSize / kRefillReserveDivisor;
    if (ahead >= most)
        return;
    // The transport has overtaken the filler. Frames rendered from the old position would come too
    // late, so writing jumps to the current frame.
    if (ahead < 0) {
        resync();
        ahead = 0;
        wp = m_writePosition.load(std::memory_order_relaxed);
    }
    qint64 want = m_ringSize - ahead;
    if (want < kMinRefillFrames)
        return;
    // With a ring of 96000 frames, 60000 ahead and a rate of 48000, 36000 frames are free, but
    // this pass renders only 24000.
    want = std::min({want, most, qint64(kRefillSeconds * rate)});
    // Cleared before the first write, so that the next resync zeroes the ring ends.
    m_ringUntouched = false;
    // Never over frames the audio thread may still copy.
    want = std::min(want, m_readPosition.load(std::memory_order_acquire) + m_ringSize - wp);

    // Each turn renders one stretch that crosses neither the ring's end nor the cycle's end. With
    // 24000 frames wanted at index 90000 of 96000, the first turn takes 6000 and the second 18000
    // from index 0.
    while (want > 0) {
        for (int c = 0; c < m_ringChannels; ++c)
            m_cursors[size_t(c)] = ringChannel(c) + m_writeIndex;
        qint64 t = std::min<qint64>(m_ringSize - m_writeIndex, want);
        qint64 a = wp;
        if (m_cycleActive.load()) {
            a = wp - frames(m_loopOffset);
            // Past the right locator one more lap is taken off. If that still gives no frame
            // inside the cycle, the offset no longer fits the position, so everything restarts
            // from the transport and the next pass refills.
            if (a >= e) {
                m_loopOffset += right - left;
                a = wp - frames(m_loopOffset);
                if (a < 0 || a >= e) {
                    restartAt(double(now) / rate);
                    return;
                }
            }
            // Cuts the stretch at the right locator and counts the lap for the next turn. For a
            // cycle from 2 s to 4 s at 48000 Hz, wp 180000 and t 24000 become 12000 frames; the
            // next turn has wp 192000 and an offset of 2 s, so it reads song frame 96000, the left
            // locator. As a is below e here, t stays above zero.
            if (a + t >= e) {
                m_loopOffset += right - left;
                t = e - a;
            }
        }
        renderRange(a, int(t));
        want -= t;
        m_writeIndex += int(t);
        if (m_writeIndex >= m_ringSize)
            m_writeIndex = 0;
        wp += t;
        // The samples first, then the position that shows them.
        m_writePosition.store(wp, std::memory_order_release);
    }
}

// All cursors move together, so they point at the same frame in every channel.
void ZuAudioTrackPlayer::advanceCursors(qint64 n)
{
    for (float*& cursor : m_cursors)
        cursor += n;
}

void ZuAudioTrackPlayer::silence(qint64 n)
{
    // Lets renderRange pass whatever is left over, including nothing.
    if (n <= 0)
        return;
    for (float* cursor : m_cursors)
        std::fill(cursor, cursor + n, 0.0f);
    advanceCursors(n);
}

// Walks the range piece by piece, with a as the next song frame and b as the frames left, so a + b
// stays equal to end. Whatever ends the loop early, the closing silence fills the rest. The
// cursors therefore advance by exactly count frames, which fillReadAhead relies on when it moves
// its own positions.
void ZuAudioTrackPlayer::renderRange(qint64 start, int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const double rate = m_cachedSampleRate;
    qint64 a = start;
    qint64 b = count;
    const qint64 end = a + b;
    while (b > 0) {
        if (a >= end)
            break;
        IZuPlayPiece* clip = takePieceAt((double(a) + kFrameRounding) / rate);
        // With no piece, or one that starts beyond the range, the rest is silence.
        if (!clip || clip->time() > double(end) / rate)
            break;
        auto* file = qobject_cast<ZuAudioFile*>(clip->mediaFileObject());
        // The piece's file is closed once its header has been read.
        if (!file || (!file->isOpen() && !file->load()))
            break;
        // First frame of the piece and the frame after its last, both in song time. A right
        // locator inside the piece brings the end forward.
        const qint64 v = frames(clip->time());
        qint64 c = frames(clip->endTime());
        if (m_cycleActive.load() && m_cycleRight < clip->endTime()) {
            const qint64 right = frames(m_cycleRight);
            if (right > v)
                c = right;
            else
                m_cycleActive.store(false);
        }
        const int fileChannels = file->channels();
        if (fileChannels > m_ringChannels) {
            // Layouts wider than the ring play as silence.
            if (c - v < 1)
                break;
            // Covers the gap before the piece as well as the piece. At least one frame is taken,
            // or the loop would not advance.
            const qint64 n = std::min(b, std::max<qint64>(c - a, 1));
            silence(n);
            a += n;
            b -= n;
            continue;
        }
        if (v >= end)
            break;
        // For a range at 1000 and a piece at 1500, 500 silent frames come first and reading then
        // starts at 1500.
        if (v > a) {
            silence(v - a);
            b -= v - a;
            a = v;
        }
        const qint64 k = std::min(c - a, b);
        if (k <= 0) {
            // The lookup found an ended piece with nothing after it.
            silence(1);
            ++a;
            --b;
            continue;
        }
        if (file->headerValid()) {
            // Place in the file, counted at the ring's rate. With an offset of 1 s at 48000 Hz, a
            // piece starting at 96000 and a at 100000, reading starts at 48000 + 4000 = 52000.
            const qint64 from = qint64(clip->offset() * rate) + a - v;
            // Shaping works at the cursors, so it has to come before they advance.
            if (m_reader.read(file, rate, m_cursors.data(), from, k, nullptr))
                shapePiece(clip, fileChannels, a - v, k);
            advanceCursors(k);
        } else {
            silence(k);
        }
        a += k;
        b -= k;
    }
    silence(b);
    // Only now, as the loop uses the pieces it took up to its last turn.
    releasePieces();
}

// Because d counts from the start of the piece, a fade that spans several stretches or refills
// goes on where it left off. A fade length of zero or less is passed as 0.
void ZuAudioTrackPlayer::shapePiece(IZuPlayPiece* piece, int fileChannels, qint64 d, qint64 k)
{
    const int channels = std::min(fileChannels, m_ringChannels);
    ZuAudioFileReader::applyFades(m_cursors.data(), channels, d, k, piece->fadeIn() > 0 ? frames(piece->fadeIn()) : 0,
                                  piece->fadeOut() > 0 ? frames(piece->fadeOut()) : 0, frames(piece->duration()));
    // Copied after the fades, so both sides carry them. In other layouts the channels the file
    // lacks are zeroed, since the ring still holds samples from its previous round there.
    if (fileChannels == 1 && m_ringChannels == 2) {
        std::memcpy(m_cursors[1], m_cursors[0], size_t(k) * sizeof(float));
    } else {
        for (int c = fileChannels; c < m_ringChannels; ++c)
            std::fill(m_cursors[size_t(c)], m_cursors[size_t(c)] + k, 0.0f);
    }
}

// --- Playback ------------------------------------------------------------------

// Audio thread.
bool ZuAudioTrackPlayer::process()
{
    if (!needsProcessing())
        return hasOutput();
    ZuTransport* transport = ZuTransport::instance();
    ZuAudioBuffer* out = output();
    if (!transport || !out || m_ringChannels == 0 || !transport->isRunning())
        return finishProcessing(false);
    qint64 pos = transport->samplePosition();
    // Past the track's end there is nothing to play, unless a cycle leads back.
    if (!m_cycleActive.load() && double(pos) > m_endTime.load() * m_cachedSampleRate)
        return finishProcessing(false);

    qint64 n = std::min(blockSize(), out->frameCount());
    qint64 f = 0;
    const int outChannels = out->channelCount();
    // Before the song's start the block opens with silence. At position -100 with 512 frames, 100
    // are zeroed and 412 are copied from frame 0.
    if (pos < 0) {
        f = std::min(-pos, n);
        for (int c = 0; c < outChannels; ++c)
            std::fill(out->channel(c), out->channel(c) + f, 0.0f);
        n -= f;
        pos = 0;
    }
    // Pairs with the filler's release store, so the samples before this position are visible here.
    const qint64 wp = m_writePosition.load(std::memory_order_acquire);
    const qint32 ahead = qint32(quint32(quint64(wp)) - quint32(quint64(pos)));
    // A short lag only skips the block, and the filler catches up by itself. A distance of more
    // than one ring either way means the positions have parted, so the filler is asked to resync.
    if (ahead < n || ahead > m_ringSize) {
        if (ahead < -m_ringSize || ahead > m_ringSize)
            m_resyncRequested.store(true);
        return finishProcessing(false);
    }
    // The remainder keeps the sign of a position before the base: with base 48000, position 47900
    // and size 96000, -100 becomes index 95900.
    qint64 index = (pos - m_ringBase) % m_ringSize;
    if (index < 0)
        index += m_ringSize;
    for (int c = 0; c < outChannels; ++c) {
        float* target = out->channel(c) + f;
        if (c < m_ringChannels)
            ZuAudioRing::copyCircular(target, ringChannel(c), m_ringSize, index, n);
        else
            std::fill(target, target + n, 0.0f);
    }
    // The filler may reuse these frames from now on.
    m_readPosition.store(pos + n, std::memory_order_release);
    return finishProcessing(true);
}

// --- Bus width and notices -----------------------------------------------------

void ZuAudioTrackPlayer::setBusType(int busType, int channels)
{
    // The idle pass reads the output's shape under the player's mutex, the
    // render under the process lock (which the base takes): a reshape holds both.
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    ZuAudioProcess::setBusType(busType, channels);
    prepareRing();
}

// Only ever widens. A mono and a six-channel file give six channels, while a widest file of 3
// channels leaves the output alone.
void ZuAudioTrackPlayer::adaptBusType()
{
    // The idle pass meets the widened output together with its ring.
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    int widest = 0;
    if (IZuPlayList* track = this->track()) {
        for (ZuMediaFile* mediaFile : track->playListFiles()) {
            if (auto* file = qobject_cast<ZuAudioFile*>(mediaFile))
                widest = std::max(widest, file->channels());
        }
    }
    const int busType = busTypeForChannels(widest);
    if (widest > outputChannelCount() && busType != kBusTypeNone)
        setBusType(busType, widest);
    prepareRing();
    ZuTransport* transport = ZuTransport::instance();
    // Drops what was rendered for the old set of files and refills from the current position, even
    // if the width stayed the same.
    positionChanged(transport ? transport->position() : 0.0);
}

void ZuAudioTrackPlayer::audioSettingsChanged()
{
    // The base goes first, so that prepareRing compares the ring with the settings as they stand
    // after it.
    ZuAudioProcess::audioSettingsChanged();
    prepareRing();
}

void ZuAudioTrackPlayer::blockSizeChanged()
{
    // The idle pass reads the output's shape under the same lock.
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    ZuAudioProcess::blockSizeChanged();
    prepareRing();
}

void ZuAudioTrackPlayer::sampleRateChanged()
{
    ZuAudioProcess::sampleRateChanged();
    prepareRing();
}

void ZuAudioTrackPlayer::trackListChanged(IZuPlayList*)
{
    // What lies ahead in the ring came from the old list, so it is dropped before the filler is
    // woken.
    resync();
    wakeIdlePass();
    if (IZuPlayList* track = this->track()) {
        setName(track->playListName());
        m_endTime.store(track->playListLength());
    }
}

// --- Transport task ------------------------------------------------------------

void ZuAudioTrackPlayer::readTransportValues()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (ZuTransport* transport = ZuTransport::instance()) {
        const QGuiValue* cycle = transport->valueById(ZuTransport::CycleId);
        m_cycleOn = cycle && cycle->value() > 0;
        m_cycleLeft = transport->marker(1);
        m_cycleRight = transport->marker(2);
    }
    if (IZuPlayList* track = this->track())
        m_endTime.store(track->playListLength());
}

// After the resync the write position is plain transport time, so the lap offset starts again at
// zero. With a cycle from 2 s to 4 s, a start at 1 s or 3 s will wrap at 4 s, while one at 5 s
// plays on linearly.
void ZuAudioTrackPlayer::restartAt(double seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    resync();
    // A cycle whose left locator is not before the right one is not played.
    m_cycleActive.store(m_cycleOn && m_cycleLeft < m_cycleRight && m_cycleRight > seconds);
    m_loopOffset = 0.0;
}

// Does not resync, so frames read ahead while stopped can play at once. The process lock is
// released before m_mutex is taken, which keeps to the lock order.
void ZuAudioTrackPlayer::transportStarted()
{
    readTransportValues();
    lock();
    if (output())
        output()->clear();
    unlock();
    ZuTransport* transport = ZuTransport::instance();
    const double position = transport ? transport->position() : 0.0;
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_cycleActive.store(m_cycleOn && m_cycleLeft < m_cycleRight && m_cycleRight > position);
}

void ZuAudioTrackPlayer::transportStopped()
{
    // Clears the last block from the output; the ring keeps its frames.
    lock();
    if (output())
        output()->clear();
    unlock();
}

void ZuAudioTrackPlayer::positionChanged(double seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // Read first, since restartAt decides by these values whether the cycle runs.
    readTransportValues();
    restartAt(seconds);
    wakeIdlePass();
}

void ZuAudioTrackPlayer::cycleChanged(double leftSeconds, double rightSeconds, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // resync takes this lock again further down, so it has to allow nesting.
    lock();
    readTransportValues();
    // The values passed in replace those just read from the transport, so they have to be set
    // after readTransportValues and before restartAt.
    m_cycleLeft = leftSeconds;
    m_cycleRight = rightSeconds;
    m_cycleOn = on;
    ZuTransport* transport = ZuTransport::instance();
    restartAt(transport ? transport->position() : 0.0);
    unlock();
    wakeIdlePass();
}
