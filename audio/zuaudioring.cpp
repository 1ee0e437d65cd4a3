/*
 * Moves planar frames through one circular array per channel, with a write and a read position
 * that all channels share. A pass is one write, then copyTo or addTo for each wanted channel, then
 * a single advanceRead, since reading a channel leaves the position where it was. The positions
 * are plain integers, so calls on one ring must not overlap across threads.
 */
#include "audio/zuaudioring.h"

#include <algorithm>
#include <cstring>

ZuAudioRing::ZuAudioRing(int channelCount, qint64 frames)
    : m_size(std::max<qint64>(frames, 1)), m_channelCount(std::max(channelCount, 0))
{
    m_channels.resize(size_t(m_channelCount));
    for (auto& c : m_channels)
        c.assign(size_t(m_size), 0.0f);
}

// Audio thread.
bool ZuAudioRing::write(float* const* source, int sourceChannels, int sourceFrames, int n)
{
    if (n < 0 || n > freeFrames())
        return false;
    for (int c = 0; c < m_channelCount; ++c) {
        const float* in = source && c < sourceChannels ? source[c] : nullptr;
        float* ring = m_channels[size_t(c)].data();
        qint64 at = m_write;
        for (int i = 0; i < n; ++i) {
            ring[at] = in && i < sourceFrames ? in[i] : 0.0f;
            if (++at == m_size)
                at = 0;
        }
    }
    // Moves only after the loop, so each channel starts at the same frame.
    m_write = (m_write + n) % m_size;
    return true;
}

// Audio thread.
template <typename Op>
bool ZuAudioRing::readInto(float* destination, int channel, int n, Op op) const
{
    if (!destination || channel < 0 || channel >= m_channelCount || n < 0 || n > available())
        return false;
    const float* ring = m_channels[size_t(channel)].data();
    qint64 at = m_read;
    for (int i = 0; i < n; ++i) {
        op(destination[i], ring[at]);
        if (++at == m_size)
            at = 0;
    }
    return true;
}

// Audio thread.
bool ZuAudioRing::copyTo(float* destination, int channel, int n) const
{
    return readInto(destination, channel, n, [](float& d, float s) { d = s; });
}

// Audio thread.
bool ZuAudioRing::addTo(float* destination, int channel, int n) const
{
    return readInto(destination, channel, n, [](float& d, float s) { d += s; });
}

// Audio thread.
void ZuAudioRing::advanceRead(int n)
{
    // Clamped to what is available, so the read position cannot pass the write position.
    m_read = (m_read + std::min<qint64>(std::max(n, 0), available())) % m_size;
}

qint64 ZuAudioRing::available() const
{
    const qint64 a = m_write - m_read;
    // A negative difference means the writer has wrapped: size 8, write 2, read 6 gives -4 + 8 = 4
    // frames.
    return a < 0 ? a + m_size : a;
}

// One frame stays empty so that a full ring differs from an empty one.
qint64 ZuAudioRing::freeFrames() const
{
    return m_size - 1 - available();
}

qint64 ZuAudioRing::size() const
{
    return m_size;
}

int ZuAudioRing::channelCount() const
{
    return m_channelCount;
}

// Audio thread.
void ZuAudioRing::copyCircular(float* destination, const float* ring, qint64 size, qint64 index, qint64 n)
{
    // Needs index below size and n at most size: size 8, index 6, n 5 copies 2 frames, then 3 from
    // the start.
    const qint64 first = std::min(n, size - index);
    std::memcpy(destination, ring + index, size_t(first) * sizeof(float));
    std::memcpy(destination + first, ring, size_t(n - first) * sizeof(float));
}
