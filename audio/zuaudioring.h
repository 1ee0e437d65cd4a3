#pragma once

#include <QtGlobal>

#include <vector>

// Ring of planar float frames between the processing block size and the
// driver's block size: the graph writes processing blocks, the driver block
// reads them. Allocated on the GUI thread; write, copyTo, addTo and
// advanceRead run on the audio thread and allocate nothing.
class ZuAudioRing
{
public:
    // Read-ahead rings hold a multiple of four frames.
    static constexpr qint64 kAlignMask = ~qint64(3);

    ZuAudioRing(int channelCount, qint64 frames);

    ZuAudioRing(const ZuAudioRing&) = delete;
    ZuAudioRing& operator=(const ZuAudioRing&) = delete;

    // Audio thread: n frames of every channel; channels the source lacks (or
    // a null source) are written as silence; source frames beyond
    // sourceFrames are silence too. False when fewer than n frames are free.
    bool write(float* const* source, int sourceChannels, int sourceFrames, int n);
    // Audio thread: n frames of one channel from the read position, which
    // stays; false when fewer than n are available or the channel is absent.
    bool copyTo(float* destination, int channel, int n) const;
    bool addTo(float* destination, int channel, int n) const;
    // Audio thread: finishes reading n frames.
    void advanceRead(int n);

    // Audio thread: n frames out of a circular array of size frames,
    // starting at index and wrapping to 0 at its end.
    static void copyCircular(float* destination, const float* ring, qint64 size, qint64 index, qint64 n);

    qint64 available() const;
    qint64 freeFrames() const;
    qint64 size() const;
    int channelCount() const;

private:
    template <typename Op>
    bool readInto(float* destination, int channel, int n, Op op) const;

    std::vector<std::vector<float>> m_channels;
    qint64 m_size = 0;
    qint64 m_write = 0;
    qint64 m_read = 0;
    int m_channelCount = 0;
};
