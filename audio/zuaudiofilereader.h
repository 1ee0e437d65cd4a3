#pragma once

#include <QtGlobal>

class IZuPlayPiece;
class ZuAudioFile;
class ZuProgressHandler;

// Delivers frames of an audio file at a requested rate: straight from the
// file at its own rate, otherwise by linear interpolation over a window of
// file frames, continuing from one read to the next so that consecutive
// ranges join into one signal. Belongs to one player and its thread.
class ZuAudioFileReader
{
public:
    // Channels the reader holds state for.
    static constexpr int kMaxChannels = 64;
    // File frames per channel of the window.
    static constexpr int kWindowFrames = 2048;

    ZuAudioFileReader();
    virtual ~ZuAudioFileReader();

    ZuAudioFileReader(const ZuAudioFileReader&) = delete;
    ZuAudioFileReader& operator=(const ZuAudioFileReader&) = delete;

    // Forgets the stream of reads: the next resampled read starts afresh.
    virtual void reset();
    // count frames from frame start, counted at rate, into one array per file
    // channel, each from index 0. Frames past the file's end are zeros: at the
    // file's rate false when the read starts at or after the end; resampled
    // false when more than three frames are missing. False for a null file,
    // negative ranges and files of more than kMaxChannels channels.
    virtual bool read(ZuAudioFile* file, double rate, float** channels, qint64 start, qint64 count,
                      ZuProgressHandler* progress);
    // The clip's audio between frames start and end at rate, faded as the
    // players fade, into count channels at offset (the clip's first frame
    // where it starts inside the range, nothing past its end). Mixed in
    // times gain with mix; otherwise replaces, times gain. Channels beyond
    // the file's repeat its channels in turn. Answers the frames produced;
    // 0 when the clip is not audio, lies outside the range, its file does
    // not read or has more channels than the output.
    virtual qint64 readClip(IZuPlayPiece* clip, qint64 start, qint64 end, float** channels, int count,
                            qint64 offset, double rate, bool mix, float gain);

    // The players' fade laws over count frames of a clip length frames long,
    // clip frame first at the channels: a straight rise over the first
    // fadeIn frames and a straight fall over the last fadeOut frames.
    static void applyFades(float* const* channels, int channelCount, qint64 first, qint64 count, qint64 fadeIn,
                           qint64 fadeOut, qint64 length);

    int windowChannels() const { return m_windowChannels; }

private:
    bool readDirect(ZuAudioFile* file, float** channels, qint64 start, qint64 count, ZuProgressHandler* progress);
    bool readResampled(ZuAudioFile* file, double rate, float** channels, qint64 start, qint64 count,
                       ZuProgressHandler* progress);
    // One channel from the window's unconsumed frames; phase and carried
    // sample in and out.
    void interpolate(const float* source, qint64 available, float* output, qint64 wanted, double& phase,
                     float& lastSample, qint64& produced, qint64& consumed) const;
    void allocateWindow(int channels);
    void freeWindow();
    // Scratch of readClip for at least the channels and frames; false when
    // it cannot be had.
    bool growScratch(int channels, qint64 frames);
    void freeScratch();

    // Position of the next output sample past the carried sample, in file frames.
    double m_phase = 0.0;
    // File rate over requested rate.
    double m_step = 1.0;
    // Frames at the window's end not yet consumed.
    qint64 m_available = 0;
    // Where a continuing read starts; -1 after a reset.
    qint64 m_expectedStart = -1;
    // The next file frame to load; -1 after a reset.
    qint64 m_filePosition = -1;
    // Per channel, the file frame just before the unconsumed ones.
    float m_history[kMaxChannels] = {};
    // Not owned; only compared.
    const ZuAudioFile* m_lastFile = nullptr;
    float* m_window[kMaxChannels] = {};
    int m_windowChannels = 0;
    // readClip's buffers when it mixes or scales; none until then.
    float* m_scratch[kMaxChannels] = {};
    qint64 m_scratchFrames = 0;
    int m_scratchChannels = 0;
};
