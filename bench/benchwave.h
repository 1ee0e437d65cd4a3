#pragma once

#include "audio/files/zuwavefile.h"

#include <QString>

#include <vector>

// Writes a WAV file of the given format through the audio file writer, one
// second at a time, the samples coming from sample(channel, frame).
template <typename SampleFunction>
bool writeBenchWave(const QString& path, int channels, int bits, int rate, int seconds, SampleFunction sample)
{
    ZuWaveFile wave(path, nullptr);
    wave.setChannels(channels);
    wave.setBitsPerSample(bits);
    wave.setSampleRate(rate);
    if (!wave.createFile(path, true, false))
        return false;
    std::vector<std::vector<float>> block(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(rate)));
    std::vector<float*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    for (int second = 0; second < seconds; ++second) {
        const qint64 first = qint64(second) * rate;
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < rate; ++i)
                block[size_t(c)][size_t(i)] = sample(c, first + i);
        }
        if (!wave.writeFrames(pointers.data(), first, rate))
            return false;
    }
    wave.close();
    return true;
}
