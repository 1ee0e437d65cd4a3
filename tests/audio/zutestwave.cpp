/*
 * Turns frame numbers into samples and back, so a test can tell which file frame it received.
 * writeCodedWave builds all channels in memory and writes them in one call.
 */
#include "zutestwave.h"

#include "audio/files/zuwavefile.h"

#include <cmath>
#include <vector>

namespace orvanta::test {

namespace {
constexpr double kFrameScale = 16777216.0;
constexpr int kFloatBits = 32;
} // namespace

float codedFrameSample(qint64 frame, int channel)
{
    // Frame 0 becomes 1 / 2^24, which keeps zero free for silence.
    const double v = double(frame + 1) / kFrameScale;
    return float(channel == 0 ? v : -v / channel);
}

qint64 codedFrameOf(float sample)
{
    if (sample == 0.0f)
        return -1;
    // The magnitude drops the sign of channel 1: its frame 9 is stored as -10 / 2^24 and gives 10
    // - 1 = 9.
    return qint64(std::lround(std::fabs(double(sample)) * kFrameScale)) - 1;
}

bool writeCodedWave(const QString& path, int channels, qint64 frames, double rate)
{
    ZuWaveFile wave(path, nullptr);
    wave.setChannels(channels);
    wave.setBitsPerSample(kFloatBits);
    wave.setSampleRate(rate);
    if (!wave.createFile(path, true, false))
        return false;
    std::vector<std::vector<float>> planar(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c) {
        for (qint64 i = 0; i < frames; ++i)
            planar[size_t(c)][size_t(i)] = codedFrameSample(i, c);
        pointers.push_back(planar[size_t(c)].data());
    }
    const bool written = wave.writeFrames(pointers.data(), 0, frames);
    wave.close();
    return written;
}

} // namespace orvanta::test
