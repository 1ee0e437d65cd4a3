#pragma once

#include <QString>
#include <QtGlobal>

// Test files whose samples carry their frame: (frame + 1) / 2^24, exact in
// single precision, channel c > 0 scaled by -1 / c so channels differ.
namespace orvanta::test {

constexpr double kCodedRate = 48000.0;

float codedFrameSample(qint64 frame, int channel);
// The file frame a sample carries, or -1 for silence.
qint64 codedFrameOf(float sample);
// A 32-bit float WAV file of such samples.
bool writeCodedWave(const QString& path, int channels, qint64 frames, double rate = kCodedRate);

} // namespace orvanta::test
