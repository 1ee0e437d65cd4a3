#pragma once

#include "framework/zuobject.h"

#include <QString>

// Channel layout codes of an audio buffer.
constexpr int kBusTypeNone = 0;
constexpr int kBusTypeMono = 1;
constexpr int kBusTypeStereo = 2;
constexpr int kBusTypeQuadro = 3;
constexpr int kBusType51 = 4;
constexpr int kBusType71 = 5;
constexpr int kBusType16 = 6;
constexpr int kBusType24 = 7;
constexpr int kBusType32 = 8;
constexpr int kBusType3 = 9;
constexpr int kBusType5 = 10;
constexpr int kBusType7 = 11;
constexpr int kBusType64 = 12;
constexpr int kBusTypeMany = 13;

// The layout code that holds a buffer of the given channel count.
int busTypeForChannelCount(int count);
// The channel count of a layout code; code 13 answers the count passed in.
int channelCountForBusType(int busType, int count);

// Planar buffer of 32-bit float samples: one array per channel. copyFrom and
// addFrom carry the engine's whole up- and down-mix policy between layouts.
// Owned outright by its creator; the buffer has no lock (see the process lock).
class ZuAudioBuffer : public ZuObject
{
public:
    ZuAudioBuffer(int frames = 0, int channels = 0);
    ~ZuAudioBuffer() override;

    // Re-shaping (never on the audio thread); every re-shape leaves silence.
    virtual void setFrameCount(int frames);
    virtual void setFormat(int busType, int frames);
    virtual void setBusType(int busType, int channels);
    virtual void allocate(int frames, int channels);
    virtual void freeChannels();

    // Audio thread: sets every sample to zero.
    void clear();

    // Shape; the render reads it on every transfer, so the reads are inline.
    int busType() const { return m_busType; }
    virtual QString busTypeName() const;
    int channelCount() const { return m_channelCount; }
    // The frames of the buffer, or on a thread rendering a shorter host
    // slice the frames of that slice: renders then work on the slice only.
    int frameCount() const
    {
        return t_renderFrames > 0 && t_renderFrames < m_frameCount ? t_renderFrames : m_frameCount;
    }
    // Audio thread: the frames of the host slice this thread renders now,
    // fewer than the frames the buffers were prepared for; 0 ends it.
    static void setRenderFrames(int frames);
    static int renderFrames();
    // Length in seconds at the given rate.
    virtual double duration(double sampleRate) const;

    // Sample access; channel() is null for a missing channel.
    float** channels() const { return m_channels; }
    float* channel(int i) const { return m_channels && i >= 0 && i < m_channelCount ? m_channels[i] : nullptr; }

    // Audio thread: whether this buffer can be read in place of the other:
    // samples in the same layout, at least as many frames.
    bool standsInFor(const ZuAudioBuffer& other) const
    {
        return m_channels && m_busType == other.m_busType && m_channelCount == other.m_channelCount
               && m_frameCount >= other.m_frameCount;
    }

    // Audio thread: transfers from another buffer with layout conversion
    // (both selectors negative) or between selected channels.
    void addFrom(const ZuAudioBuffer* source, int srcChannel = -1, int dstChannel = -1);
    void copyFrom(const ZuAudioBuffer* source, int srcChannel = -1, int dstChannel = -1);

private:
    enum class Mode { Copy, Add };
    // Audio thread: both hold samples in one layout and channel count, so a
    // whole-layout transfer moves channel to channel, as most in a render do.
    bool sameShape(const ZuAudioBuffer& other) const
    {
        return m_channels && other.m_channels && m_busType == other.m_busType
               && m_channelCount == other.m_channelCount;
    }
    // Audio thread.
    void transfer(const ZuAudioBuffer* source, int srcChannel, int dstChannel, Mode mode);
    // Audio thread.
    void transferLayout(const ZuAudioBuffer& source, Mode mode);

    // Channel pointers of up to this many channels live in the object, so
    // a render reaches the samples without another block in between.
    static constexpr int kInlineChannels = 8;

    // The frames of the host slice this thread renders; 0 outside one.
    static inline thread_local int t_renderFrames = 0;

    float** m_channels = nullptr;
    // Samples of the block behind the channels.
    size_t m_blockSamples = 0;
    int m_busType = kBusTypeNone;
    int m_channelCount = 0;
    int m_frameCount = 0;
    float* m_inlineChannels[kInlineChannels] = {};
};
