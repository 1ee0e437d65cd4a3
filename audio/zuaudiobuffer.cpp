/*
 * Keeps planar float samples in one block with a pointer per channel, and moves them between
 * buffers, mixing up or down where the layouts differ. Each re-shape ends in allocate, which
 * replaces the block, derives the layout code from the channel count and clears the samples.
 * addFrom and copyFrom go channel to channel when both shapes agree; otherwise transfer serves
 * selected channels and transferLayout whole layouts. The frame loops are bounded by frameCount(),
 * so a thread that has set a shorter render slice touches only the first frames of each channel.
 */
#include "audio/zuaudiobuffer.h"

#include "audio/zusampleblocks.h"
#include "audio/zusamples.h"

#include <algorithm>
#include <cstring>

namespace {

struct BusTypeRow
{
    int code;
    const char* name;
    int channels;
};

// Code, name and nominal channel count of every layout with a fixed count.
constexpr BusTypeRow kBusTypes[] = {
    {kBusTypeNone, "No Bus Type", 0}, {kBusTypeMono, "Mono", 1},
    {kBusTypeStereo, "Stereo", 2},    {kBusTypeQuadro, "Quadro", 4},
    {kBusType51, "5.1", 6},           {kBusType71, "7.1", 8},
    {kBusType16, "16 ch", 16},        {kBusType24, "24 ch", 24},
    {kBusType32, "32 ch", 32},        {kBusType3, "", 3},
    {kBusType5, "", 5},               {kBusType7, "", 7},
    {kBusType64, "64 ch", 64},
};

// Null for kBusTypeMany, which has no row because its count varies, and for unknown codes; callers
// must test for it.
const BusTypeRow* rowFor(int busType)
{
    for (const BusTypeRow& row : kBusTypes) {
        if (row.code == busType)
            return &row;
    }
    return nullptr;
}

// Audio thread: writes or adds n samples; a copy silences the frames the
// source lacks.
inline void put(float* d, const float* s, int n, int dstFrames, bool add)
{
    // An add leaves the frames past n as they are; only a copy has to overwrite them.
    if (add) {
        ZuSamples::add(d, s, n);
        return;
    }
    if (n > 0)
        std::memcpy(d, s, sizeof(float) * size_t(n));
    // Needs n <= dstFrames; callers pass the smaller of both frame counts. With n = 0 the source
    // is not read and the whole channel turns silent.
    std::fill(d + n, d + dstFrames, 0.0f);
}

// Audio thread: silence for a channel the source lacks; adding it is a no-op.
inline void silence(float* d, int dstFrames, bool add)
{
    if (!add)
        std::fill(d, d + dstFrames, 0.0f);
}

// Audio thread: d receives the sum of source channels first, first + stride,
// ... below end, frame by frame, in single precision.
inline void putSum(float* d, float* const* src, int first, int stride, int end, int n,
                   int dstFrames, bool add)
{
    // An empty range (first >= end) sums to 0, so a copy writes silence. First 1, stride 2, end 6
    // reads channels 1, 3 and 5.
    for (int f = 0; f < n; ++f) {
        float sum = 0.0f;
        for (int k = first; k < end; k += stride)
            sum += src[k][f];
        if (add)
            d[f] += sum;
        else
            d[f] = sum;
    }
    if (!add)
        std::fill(d + n, d + dstFrames, 0.0f);
}

// Stands in for the channel array of a source without samples; with no
// frames to move, rows only look the pointers up.
constexpr int kMaxFixedRowChannels = 8;
float* const kNoSamples[kMaxFixedRowChannels] = {};

} // namespace

// Exact up to 8 channels; above that a code covers a range, so it does not give the count back.
// Twelve channels get kBusType16, and the buffer still keeps 12 as its own count.
int busTypeForChannelCount(int count)
{
    if (count <= 0)
        return kBusTypeNone;
    switch (count) {
    case 1: return kBusTypeMono;
    case 2: return kBusTypeStereo;
    case 3: return kBusType3;
    case 4: return kBusTypeQuadro;
    case 5: return kBusType5;
    case 6: return kBusType51;
    case 7: return kBusType7;
    case 8: return kBusType71;
    default: break;
    }
    if (count <= 16)
        return kBusType16;
    if (count <= 24)
        return kBusType24;
    if (count <= 56)
        return kBusType32;
    if (count <= 64)
        return kBusType64;
    return kBusTypeMany;
}

// Unknown codes answer 0, which makes a buffer without samples.
int channelCountForBusType(int busType, int count)
{
    if (busType == kBusTypeMany)
        return count;
    const BusTypeRow* row = rowFor(busType);
    return row ? row->channels : 0;
}

ZuAudioBuffer::ZuAudioBuffer(int frames, int channels)
    : ZuObject(QStringLiteral("ZuAudioBuffer"), nullptr)
    , m_channelCount(channels)
    , m_frameCount(frames)
{
    allocate(frames, channels);
}

// The virtual call resolves to this class's own version here, as in the constructor.
ZuAudioBuffer::~ZuAudioBuffer()
{
    freeChannels();
}

// A frame or channel count of 0 or less is still recorded, but leaves channels() null, so users of
// the samples must test the pointer and not the counts.
void ZuAudioBuffer::allocate(int frames, int channels)
{
    // Must come first: the old block goes back with the size still held in m_blockSamples.
    freeChannels();
    m_frameCount = frames;
    m_channelCount = channels;
    m_busType = busTypeForChannelCount(channels);
    if (frames > 0 && channels > 0) {
        // One block for all channels: a render walks them one after another.
        m_channels = channels <= kInlineChannels ? m_inlineChannels : new float*[size_t(channels)];
        // Widened before multiplying, so a large shape does not overflow int. Two channels of 512
        // frames take 1024 samples, and channel 1 starts at sample 512.
        m_blockSamples = size_t(frames) * size_t(channels);
        float* samples = ZuSampleBlocks::take(m_blockSamples);
        for (int c = 0; c < channels; ++c)
            m_channels[c] = samples + size_t(c) * size_t(frames);
    }
    clear();
}

// Drops the samples but keeps the counts and the layout code. A second call does nothing, as the
// pointer is null by then.
void ZuAudioBuffer::freeChannels()
{
    if (!m_channels)
        return;
    // Channel 0 starts at the head of the block, so its pointer stands for the whole block.
    ZuSampleBlocks::give(m_channels[0], m_blockSamples);
    m_blockSamples = 0;
    // Up to kInlineChannels pointers lie in the object itself and must not be deleted.
    if (m_channels != m_inlineChannels)
        delete[] m_channels;
    m_channels = nullptr;
}

// Allocates anew even for the same frame count, so the samples are lost each time.
void ZuAudioBuffer::setFrameCount(int frames)
{
    allocate(frames, m_channelCount);
}

void ZuAudioBuffer::setFormat(int busType, int frames)
{
    // An equal shape keeps its samples; this path does not clear them.
    if (busType == m_busType && frames == m_frameCount)
        return;
    allocate(frames, channelCountForBusType(busType, 0));
}

void ZuAudioBuffer::setBusType(int busType, int channels)
{
    // The count is compared too, because one code can cover several counts: a 12-channel buffer
    // has kBusType16, and asking for that code re-shapes it to 16 channels.
    const int n = channelCountForBusType(busType, channels);
    if (busType == m_busType && n == m_channelCount)
        return;
    allocate(m_frameCount, n);
}

// Audio thread.
void ZuAudioBuffer::clear()
{
    if (!m_channels)
        return;
    // Inside a render slice only the slice is zeroed: with 128 of 512 frames set, frames 128 to
    // 511 keep their values.
    const int frames = frameCount();
    for (int c = 0; c < m_channelCount; ++c)
        std::fill(m_channels[c], m_channels[c] + frames, 0.0f);
}

QString ZuAudioBuffer::busTypeName() const
{
    if (m_busType == kBusTypeMany)
        return QStringLiteral("%1 ch").arg(m_channelCount);
    const BusTypeRow* row = rowFor(m_busType);
    return row ? QString::fromLatin1(row->name) : QString();
}

// Audio thread.
void ZuAudioBuffer::setRenderFrames(int frames)
{
    t_renderFrames = frames > 0 ? frames : 0;
}

int ZuAudioBuffer::renderFrames()
{
    return t_renderFrames;
}

double ZuAudioBuffer::duration(double sampleRate) const
{
    return double(m_frameCount) / sampleRate;
}

// Audio thread.
void ZuAudioBuffer::addFrom(const ZuAudioBuffer* source, int srcChannel, int dstChannel)
{
    // sameShape also proves that both sides have samples, so the loop needs no null tests.
    if (srcChannel < 0 && dstChannel < 0 && source && sameShape(*source)) {
        const int n = std::min(frameCount(), source->frameCount());
        for (int c = 0; c < m_channelCount; ++c)
            ZuSamples::add(m_channels[c], source->m_channels[c], n);
        return;
    }
    transfer(source, srcChannel, dstChannel, Mode::Add);
}

// Audio thread.
void ZuAudioBuffer::copyFrom(const ZuAudioBuffer* source, int srcChannel, int dstChannel)
{
    if (srcChannel < 0 && dstChannel < 0 && source && sameShape(*source)) {
        const int frames = frameCount();
        const int n = std::min(frames, source->frameCount());
        for (int c = 0; c < m_channelCount; ++c)
            put(m_channels[c], source->m_channels[c], n, frames, false);
        return;
    }
    transfer(source, srcChannel, dstChannel, Mode::Copy);
}

// Audio thread.
void ZuAudioBuffer::transfer(const ZuAudioBuffer* source, int srcChannel, int dstChannel, Mode mode)
{
    // Without a source or own samples nothing changes, on a copy too.
    if (!source || !m_channels)
        return;
    if (srcChannel < 0 && dstChannel < 0) {
        transferLayout(*source, mode);
        return;
    }
    const int srcCount = source->channelCount();
    // A selector past either end leaves the destination untouched. Negative selectors pass this
    // test and mean all channels of that side.
    if (srcChannel >= srcCount || dstChannel >= m_channelCount)
        return;
    float* const* src = source->channels();
    // A source without samples changes nothing here, whereas a whole-layout copy between equal
    // layouts writes silence.
    if (!src)
        return;
    const bool add = mode == Mode::Add;
    const int frames = frameCount();
    const int n = std::min(frames, source->frameCount());
    if (srcChannel >= 0 && dstChannel >= 0) {
        put(m_channels[dstChannel], src[srcChannel], n, frames, add);
    } else if (srcChannel >= 0) {
        for (int c = 0; c < m_channelCount; ++c)
            put(m_channels[c], src[srcChannel], n, frames, add);
    } else {
        // Each source channel in turn: a copy ends holding the last one.
        const int last = std::min(srcCount, m_channelCount);
        // An add sums the channels into the one destination. A copy would overwrite each with the
        // next, so only the last is written.
        if (add) {
            for (int c = 0; c < last; ++c)
                put(m_channels[dstChannel], src[c], n, frames, true);
        } else if (last > 0) {
            put(m_channels[dstChannel], src[last - 1], n, frames, false);
        }
    }
}

// Audio thread.
void ZuAudioBuffer::transferLayout(const ZuAudioBuffer& source, Mode mode)
{
    const bool add = mode == Mode::Add;
    float** d = m_channels;
    float* const* s = source.channels();
    const int srcType = add ? source.busType() : source.m_busType;
    // Counts of 0 for a source without samples make every destination channel count as lacking
    // below.
    const int srcCount = s ? source.channelCount() : 0;
    const int frames = frameCount();
    const int n = s ? std::min(frames, source.frameCount()) : 0;
    if (!s)
        s = kNoSamples;

    // Equal codes can still differ in count: copying 12 channels into 16, both kBusType16,
    // silences channels 12 to 15, while an add leaves them alone.
    if (srcType == m_busType) {
        for (int c = 0; c < m_channelCount; ++c) {
            if (c < srcCount)
                put(d[c], s[c], n, frames, add);
            else
                silence(d[c], frames, add);
        }
        return;
    }

    // Fixed-layout rows read up to the nominal count, never past the source.
    const int nominal = std::min(channelCountForBusType(srcType, srcCount), srcCount);

    // Rows are chosen by destination, then by source. A pair without a row leaves the destination
    // as it was, even on a copy; mono into 5.1 is one.
    switch (m_busType) {
    case kBusTypeMono:
        // Only stereo is averaged: 0.6 and 0.2 give 0.4. The other layouts below are summed at
        // full level, so four channels at 0.25 give 1.0.
        if (srcType == kBusTypeStereo) {
            const float* l = s[0];
            const float* r = s[1];
            for (int f = 0; f < n; ++f) {
                const float m = float(0.5 * double(l[f] + r[f]));
                d[0][f] = add ? d[0][f] + m : m;
            }
            if (!add)
                std::fill(d[0] + n, d[0] + frames, 0.0f);
        } else if (srcType == kBusTypeQuadro || srcType == kBusType51 || srcType == kBusType71) {
            putSum(d[0], s, 0, 1, nominal, n, frames, add);
        } else {
            putSum(d[0], s, 0, 1, srcCount, n, frames, add);
        }
        return;

    case kBusTypeStereo:
        switch (srcType) {
        case kBusTypeMono:
            put(d[0], s[0], n, frames, add);
            put(d[1], s[0], n, frames, add);
            return;
        case kBusTypeQuadro:
        case kBusType51:
        case kBusType71:
        case kBusType16:
        case kBusType24:
        case kBusType32:
        case kBusType64:
            // Even channels go left and odd ones right, at full level: 5.1 gives 0 + 2 + 4 and 1 +
            // 3 + 5.
            putSum(d[0], s, 0, 2, nominal, n, frames, add);
            putSum(d[1], s, 1, 2, nominal, n, frames, add);
            return;
        case kBusTypeMany: {
            // Rounded down to whole pairs: of 65 channels the last, number 64, is left out.
            const int even = 2 * (srcCount / 2);
            putSum(d[0], s, 0, 2, even, n, frames, add);
            putSum(d[1], s, 1, 2, even, n, frames, add);
            return;
        }
        default:
            return;
        }

    case kBusTypeQuadro:
        switch (srcType) {
        case kBusTypeMono:
            for (int c = 0; c < 4; ++c)
                put(d[c], s[0], n, frames, add);
            return;
        case kBusTypeStereo:
            // Front and back pairs both get the stereo pair: sources 0, 1, 0, 1.
            for (int c = 0; c < 4; ++c)
                put(d[c], s[c % 2], n, frames, add);
            return;
        case kBusType51:
            // Channels 4 and 5 of the source are dropped, not mixed in.
            for (int c = 0; c < 4; ++c)
                put(d[c], s[c], n, frames, add);
            return;
        case kBusType71:
            // Folds eight channels into four: 0 + 2, 1 + 3, 4 + 6 and 5 + 7.
            putSum(d[0], s, 0, 2, 3, n, frames, add);
            putSum(d[1], s, 1, 2, 4, n, frames, add);
            putSum(d[2], s, 4, 2, 7, n, frames, add);
            putSum(d[3], s, 5, 2, 8, n, frames, add);
            return;
        default:
            return;
        }

    case kBusType51:
    case kBusType71:
    case kBusType16:
    case kBusType24:
    case kBusType32:
    case kBusType3:
    case kBusType5:
    case kBusType7:
        // Only the first two channels are written; the others keep what they held, on a copy too.
        if (srcType == kBusTypeStereo) {
            put(d[0], s[0], n, frames, add);
            put(d[1], s[1], n, frames, add);
        }
        return;

    // 64-channel and kBusTypeMany buffers take whole layouts only from their own code, handled
    // above.
    default:
        return;
    }
}
