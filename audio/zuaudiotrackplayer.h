#pragma once

#include "audio/izuplaylist.h"
#include "audio/izutransporttask.h"
#include "audio/zuaudiofilereader.h"
#include "audio/zuaudioprocess.h"
#include "platform/zuzeropages.h"

#include <QList>
#include <QPointer>
#include <mutex>

#include <atomic>
#include <vector>

class IZuPlayPiece;

// Plays an audio track's play list into its channel. Holds the list no
// longer than its owning object lives: the track owns the channel that owns
// this player.
//
// The mixer thread (its 35 ms idle pass, through the track channel) reads,
// resamples and fades the clips into a read-ahead ring of about two seconds
// that runs ahead of the transport; process only copies the current block
// out of it. The filler publishes the end of what it wrote, process the end
// of what it read, both as atomics; the ring's size, base and arrays change
// only with the process locked.
class ZuAudioTrackPlayer : public ZuAudioProcess, public IZuTransportTask
{
    Q_OBJECT

public:
    static constexpr double kRingSeconds = 2.0;
    // One refill renders at most this much: a pass after a locate tops
    // the rings up over a few passes instead of filling them in one.
    static constexpr double kRefillSeconds = 0.5;

    explicit ZuAudioTrackPlayer(IZuPlayList* track);
    // Leaves the transport, frees the ring and gives back held pieces.
    ~ZuAudioTrackPlayer() override;

    // The play list, or null once its owner is gone.
    IZuPlayList* track() const;

    // Mixer thread: the track's piece at seconds (or the next one), held
    // until releasePieces; null without a track or pieces.
    IZuPlayPiece* takePieceAt(double seconds);
    // Mixer thread: gives every held piece back to the track.
    void releasePieces();
    int heldPieceCount() const { return m_pieces.size(); }

    // Audio thread: copies the block out of the ring.
    bool process() override;
    // Mixer thread: refills the ring.
    void idleWork() override;
    void fillReadAhead();
    // Reshapes the output and its ring; the idle pass waits meanwhile.
    void setBusType(int busType, int channels) override;
    // Widens the output to the track's widest file (1, 2, 6 or 8 channels).
    void adaptBusType() override;

    // (Re)makes the ring for the channel count, rate and block size: zero
    // pages of its own, touched only where the filler writes.
    void prepareRing();
    // Aligns the ring with the transport's current frame.
    void resync();

    // State for inspection.
    int ringSize() const { return m_ringSize; }
    int ringChannels() const { return m_ringChannels; }
    qint64 writePosition() const { return m_writePosition.load(std::memory_order_acquire); }
    bool isCycleActive() const { return m_cycleActive.load(); }
    bool resyncRequested() const { return m_resyncRequested.load(); }

    // IAudioNotifyReceiver: each rebuilds the ring when it has to.
    void audioSettingsChanged() override;
    void blockSizeChanged() override;
    void sampleRateChanged() override;

    // IZuTransportTask
    void transportStarted() override;
    void transportStopped() override;
    void positionChanged(double seconds) override;
    void cycleChanged(double leftSeconds, double rightSeconds, bool on) override;

public slots:
    // The play list was rebuilt: realigns and takes the track's current name.
    void trackListChanged(IZuPlayList* track);

private:
    // Under m_mutex: count frames of song time from start into the ring.
    void renderRange(qint64 start, int count);
    // Under m_mutex: zeroes n frames at every cursor and moves them on.
    void silence(qint64 n);
    void advanceCursors(qint64 n);
    // Under m_mutex: fades and channel completion of k frames just read at
    // the cursors, clip frame d first.
    void shapePiece(IZuPlayPiece* piece, int fileChannels, qint64 d, qint64 k);
    // Under m_mutex: realigns and restarts cycling from seconds of linear time.
    void restartAt(double seconds);
    // GUI thread: the transport's cycle, markers and the track's end.
    void readTransportValues();
    qint64 frames(double seconds) const;
    qint64 transportFrame() const;
    void freeRing();
    // The channel's first sample: the channels lie side by side.
    float* ringChannel(int channel) const
    {
        return static_cast<float*>(m_ringPages.data()) + size_t(channel) * size_t(m_ringSize);
    }

    ZuAudioFileReader m_reader;
    IZuPlayList* m_track = nullptr;
    QPointer<QObject> m_trackObject;
    QList<IZuPlayPiece*> m_pieces;
    // Recursive: the refill restarts from a locate while holding it.
    std::recursive_mutex m_mutex;

    // Seconds of the cycle laps already rendered.
    double m_loopOffset = 0.0;
    double m_cachedSampleRate = 0.0;
    int m_cachedBlockSize = 0;
    // Filler only: where the next rendered frame goes.
    int m_writeIndex = 0;
    // Changed only with the process locked: process reads them.
    int m_ringSize = 0;
    int m_ringChannels = 0;
    // Transport frame that sits at ring index 0 after the last resync.
    qint64 m_ringBase = 0;
    // Every channel's samples side by side, fresh from the system: a ring
    // costs nothing until the filler writes to it.
    ZuZeroPages m_ringPages;
    // Nothing was written since the ring was allocated: still all zero.
    bool m_ringUntouched = false;
    // One write cursor per ring channel, moved on by renderRange.
    std::vector<float*> m_cursors;

    // Transport frame of the next frame to render; stored with release
    // order after the samples before it.
    std::atomic<qint64> m_writePosition{0};
    // End of the last block process copied; the filler never writes past
    // one ring beyond it.
    std::atomic<qint64> m_readPosition{0};
    std::atomic<bool> m_resyncRequested{false};
    std::atomic<bool> m_cycleActive{false};
    // Seconds: the track's end, read on the GUI thread.
    std::atomic<double> m_endTime{0.0};
    // The transport's cycle as last told on the GUI thread, under m_mutex.
    double m_cycleLeft = 0.0;
    double m_cycleRight = 0.0;
    bool m_cycleOn = false;
};
