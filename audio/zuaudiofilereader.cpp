/*
 * Reads stretches of an audio file at a requested rate and lays the audible part of a clip into
 * output channels. read copies directly when the rates match and otherwise interpolates linearly
 * between neighbouring file frames. The resampling path keeps its window, phase and last samples
 * between calls, so a call that starts where the previous one ended continues without a seam, and
 * one that starts elsewhere begins afresh. readClip works out which frames a clip contributes,
 * reads them through read, then applies fades and gain. Nothing here locks, so callers must not
 * share a reader between threads without their own mutex.
 */
#include "audio/zuaudiofilereader.h"

#include "audio/files/zuaudiofile.h"
#include "audio/izuplaypiece.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kReaderFirstWindowChannels = 2;
// Added before taking the integer part of the first file frame.
constexpr double kReaderStartRounding = 0.4999999;
// Frames a resampled read may miss at the file's end and still succeed.
constexpr qint64 kReaderTolerableMissing = 3;

} // namespace

// The window comes first, because reset clears as many history entries as the window has channels.
ZuAudioFileReader::ZuAudioFileReader()
{
    allocateWindow(kReaderFirstWindowChannels);
    reset();
}

ZuAudioFileReader::~ZuAudioFileReader()
{
    freeScratch();
    freeWindow();
}

void ZuAudioFileReader::reset()
{
    // read rejects negative starts, so -1 matches no request and the next resampled read has to
    // begin afresh.
    m_expectedStart = -1;
    m_lastFile = nullptr;
    m_phase = 0.0;
    m_step = 1.0;
    m_filePosition = -1;
    m_available = 0;
    std::fill(m_history, m_history + m_windowChannels, 0.0f);
}

// The limit of kMaxChannels protects the fixed-size pointer arrays further down. The negated
// comparisons also turn away rates that are NaN.
bool ZuAudioFileReader::read(ZuAudioFile* file, double rate, float** channels, qint64 start, qint64 count,
                             ZuProgressHandler* progress)
{
    if (!file || !channels || start < 0 || count < 0)
        return false;
    const int channelCount = file->channels();
    if (channelCount < 1 || channelCount > kMaxChannels)
        return false;
    const double fileRate = file->sampleRate();
    if (fileRate == rate)
        return readDirect(file, channels, start, count, progress);
    if (!(rate > 0.0) || !(fileRate > 0.0) || !std::isfinite(fileRate / rate))
        return false;
    return readResampled(file, rate, channels, start, count, progress);
}

// A range that runs past the file's end is padded with silence: with 1000 frames in the file, 200
// frames from 900 give 100 frames of audio and 100 zeros. A start at or beyond the end leaves
// silence and returns false.
bool ZuAudioFileReader::readDirect(ZuAudioFile* file, float** channels, qint64 start, qint64 count,
                                   ZuProgressHandler* progress)
{
    const qint64 total = file->frameCount();
    if (count <= total - start)
        return file->readFrames(channels, start, count, progress);
    for (int c = 0; c < file->channels(); ++c)
        std::fill(channels[c], channels[c] + count, 0.0f);
    if (start >= total)
        return false;
    return file->readFrames(channels, start, total - start, progress);
}

bool ZuAudioFileReader::readResampled(ZuAudioFile* file, double rate, float** channels, qint64 start, qint64 count,
                                      ZuProgressHandler* progress)
{
    const int channelCount = file->channels();
    // A wider window comes with a reset, which forces the fresh start below.
    if (m_windowChannels < channelCount) {
        freeWindow();
        allocateWindow(channelCount);
        reset();
    }
    // Going from 44100 to 48000 Hz the step is 0.91875 file frames per output frame. Output frame
    // 480 then starts at file frame 441, and frame 1, at 0.91875, is rounded to file frame 1.
    if (file != m_lastFile || start != m_expectedStart) {
        reset();
        m_lastFile = file;
        m_step = file->sampleRate() / rate;
        m_filePosition = qint64(double(start) * m_step + kReaderStartRounding);
    }
    m_expectedStart = start + count;
    const qint64 total = file->frameCount();
    qint64 remaining = count;
    while (remaining > 0) {
        // Unused frames sit at the window's end, so m_available alone tells where they begin: with
        // 30 left, they are the last 30 of the window. At the file's end the remaining output is
        // zeroed; up to 3 missing frames still count as success.
        if (m_available <= 0) {
            const qint64 length = std::min<qint64>(kWindowFrames, total - m_filePosition);
            if (length <= 0) {
                for (int c = 0; c < channelCount; ++c)
                    std::fill(channels[c] + count - remaining, channels[c] + count, 0.0f);
                return remaining <= kReaderTolerableMissing;
            }
            // The new frames end at the window's end.
            float* targets[kMaxChannels];
            for (int c = 0; c < channelCount; ++c)
                targets[c] = m_window[c] + kWindowFrames - length;
            if (!file->readFrames(targets, m_filePosition, length, progress))
                return false;
            m_filePosition += length;
            m_available = length;
        }
        const qint64 offset = count - remaining;
        double phase = m_phase;
        qint64 produced = 0;
        qint64 consumed = 0;
        // Each channel starts from the same phase and gets the same counts, since these do not
        // depend on the samples. That is why phase, produced and consumed are taken over once,
        // after the loop; just the history differs by channel.
        for (int c = 0; c < channelCount; ++c) {
            phase = m_phase;
            interpolate(m_window[c] + kWindowFrames - m_available, m_available, channels[c] + offset, remaining, phase,
                        m_history[c], produced, consumed);
        }
        m_phase = phase;
        remaining -= produced;
        m_available -= consumed;
    }
    return true;
}

// Example with step 0.5, phase 0, lastSample 0 and source 1, 2: the output is 0, 0.5, 1, 1.5. Both
// source frames are then consumed, lastSample becomes 2 and the phase returns to 0, so the next
// call goes on from 2.
void ZuAudioFileReader::interpolate(const float* source, qint64 available, float* output, qint64 wanted,
                                    double& phase, float& lastSample, qint64& produced, qint64& consumed) const
{
    // Sample k of the stream is lastSample for k = 0, source[k - 1] after it.
    // The phase is never negative, so truncation is the floor.
    double p = phase;
    qint64 i = qint64(p);
    qint64 made = 0;
    while (made < wanted && i < available) {
        const double f = p - double(i);
        const double a = i == 0 ? lastSample : source[i - 1];
        output[made++] = float(a * (1.0 - f) + double(source[i]) * f);
        p += m_step;
        i = qint64(p);
    }
    // The sample before the first unconsumed one is carried to the next call.
    const qint64 taken = std::min(i, available);
    if (taken > 0)
        lastSample = source[taken - 1];
    phase = p - double(taken);
    produced = made;
    consumed = taken;
}

// Returns the number of frames written, 0 if the clip adds nothing; output outside those frames is
// left as it was. For a clip at frames 1000 to 5000 and a request for 900 to 1412 with offset 0,
// 412 frames land at index 100, given enough audio in the file.
qint64 ZuAudioFileReader::readClip(IZuPlayPiece* clip, qint64 start, qint64 end, float** channels, int count,
                                   qint64 offset, double rate, bool mix, float gain)
{
    if (!clip || !channels || count < 1 || offset < 0 || end <= start || !(rate > 0.0) || !std::isfinite(rate))
        return 0;
    const qint64 clipStart = qint64(clip->time() * rate);
    const qint64 clipEnd = qint64(clip->endTime() * rate);
    if (clipStart >= end || clipEnd <= start)
        return 0;
    // Only audio clips have an audio file object.
    auto* file = qobject_cast<ZuAudioFile*>(clip->mediaFileObject());
    if (!file || (!file->isOpen() && !file->load()) || !file->headerValid())
        return 0;
    const int fileChannels = file->channels();
    const double fileRate = file->sampleRate();
    if (fileChannels < 1 || fileChannels > count || fileChannels > kMaxChannels || !(fileRate > 0.0))
        return 0;

    const qint64 skip = std::max<qint64>(0, start - clipStart);
    const qint64 from = qint64(clip->offset() * rate) + skip;
    // The file may end before the clip does; held is what it still has from this point, counted at
    // the output rate.
    const qint64 held = qint64(double(file->frameCount()) * rate / fileRate) - from;
    const qint64 frames = std::min(std::min(end, clipEnd) - std::max(start, clipStart), held);
    if (frames <= 0)
        return 0;
    const qint64 at = offset + std::max<qint64>(0, clipStart - start);

    // Without mixing or gain the file is read straight into the output. Otherwise it goes through
    // the scratch, because fades must not touch what the output already holds.
    const bool direct = !mix && gain == 1.0f;
    float* sources[kMaxChannels];
    if (!direct && !growScratch(fileChannels, frames))
        return 0;
    for (int c = 0; c < fileChannels; ++c)
        sources[c] = direct ? channels[c] + at : m_scratch[c];
    if (!read(file, rate, sources, from, frames, nullptr))
        return 0;
    applyFades(sources, fileChannels, skip, frames, qint64(clip->fadeIn() * rate), qint64(clip->fadeOut() * rate),
               qint64(clip->duration() * rate));

    // Extra outputs repeat the file's channels in turn: a stereo file on 4 outputs gives 0, 1, 0,
    // 1. In the direct case the first ones are already in place, fades included.
    for (int c = 0; c < count; ++c) {
        const float* source = sources[c % fileChannels];
        float* out = channels[c] + at;
        if (direct) {
            if (c >= fileChannels)
                std::copy(source, source + frames, out);
        } else if (mix) {
            for (qint64 i = 0; i < frames; ++i)
                out[i] += gain * source[i];
        } else {
            for (qint64 i = 0; i < frames; ++i)
                out[i] = gain * source[i];
        }
    }
    return frames;
}

// first is the place of samples[0] within the clip, so a fade runs on smoothly across calls. With
// a fade-in of 100 frames, first 60 and count 64, 40 frames are scaled, from 0.6 up to 0.99.
void ZuAudioFileReader::applyFades(float* const* channels, int channelCount, qint64 first, qint64 count,
                                   qint64 fadeIn, qint64 fadeOut, qint64 length)
{
    if (fadeIn > 0 && first < fadeIn) {
        const qint64 n = std::min(count, fadeIn - first);
        const float step = 1.0f / float(fadeIn);
        for (int c = 0; c < channelCount; ++c) {
            float gain = float(first) / float(fadeIn);
            float* samples = channels[c];
            for (qint64 i = 0; i < n; ++i, gain += step)
                samples[i] *= gain;
        }
    }
    // With length 1000 and a fade-out of 200, the fall begins at frame 800. A block of 64 from 768
    // is scaled from frame 800 on, starting at 1.0 and reaching 0.845 at frame 831.
    const qint64 fall = length - fadeOut;
    if (fadeOut > 0 && first + count > fall) {
        const qint64 from = std::max(first, fall);
        const qint64 to = std::min(first + count, length);
        const float step = 1.0f / float(fadeOut);
        for (int c = 0; c < channelCount; ++c) {
            float gain = 1.0f - float(from - fall) / float(fadeOut);
            float* samples = channels[c];
            for (qint64 j = from; j < to; ++j, gain -= step)
                samples[j - first] *= gain;
        }
    }
}

// Neither dimension shrinks: a scratch of 2 by 4096 asked for 1 by 8192 becomes 2 by 8192. The old
// contents are lost when it grows.
bool ZuAudioFileReader::growScratch(int channels, qint64 frames)
{
    if (channels <= m_scratchChannels && frames <= m_scratchFrames)
        return true;
    const int wantChannels = std::max(channels, m_scratchChannels);
    const qint64 wantFrames = std::max(frames, m_scratchFrames);
    freeScratch();
    for (int c = 0; c < wantChannels; ++c) {
        m_scratch[c] = new (std::nothrow) float[size_t(wantFrames)];
        if (!m_scratch[c]) {
            // Channels below c have been allocated, and freeScratch goes by this count.
            m_scratchChannels = c;
            freeScratch();
            return false;
        }
    }
    m_scratchChannels = wantChannels;
    m_scratchFrames = wantFrames;
    return true;
}

void ZuAudioFileReader::freeScratch()
{
    for (int c = 0; c < m_scratchChannels; ++c) {
        delete[] m_scratch[c];
        m_scratch[c] = nullptr;
    }
    m_scratchChannels = 0;
    m_scratchFrames = 0;
}

// Overwrites the window pointers without freeing them, so an existing window has to go through
// freeWindow first.
void ZuAudioFileReader::allocateWindow(int channels)
{
    m_windowChannels = std::min(channels, int(kMaxChannels));
    for (int c = 0; c < m_windowChannels; ++c)
        m_window[c] = new float[kWindowFrames]();
}

void ZuAudioFileReader::freeWindow()
{
    for (int c = 0; c < m_windowChannels; ++c) {
        delete[] m_window[c];
        m_window[c] = nullptr;
    }
    m_windowChannels = 0;
}
