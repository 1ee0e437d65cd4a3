/*
 * Keeps the derived fields of a stream format in step: a new rate or sample code recomputes the
 * bit rate, and the code also sets the frame size.
 */
#include "audio/files/zuaudioformat.h"

#include "audio/files/zuaudiofile.h"

#include <limits>

namespace {

constexpr double kAudioFormatBitsPerByte = 8.0;
constexpr double kAudioFormatBitsPerKilobit = 1000.0;
constexpr int kAudioFormatBitsPerByteInt = 8;

} // namespace

void ZuAudioFormat::setSampleRate(double rate)
{
    sampleRate = rate;
    updateBitRate();
}

void ZuAudioFormat::setSampleFormat(int code)
{
    sampleFormat = code;
    // Needs channels to be set already: 24 bits and 2 channels give 6 bytes.
    frameBytes = ZuAudioFile::bitsOfSampleCode(code) * channels / kAudioFormatBitsPerByteInt;
    updateBitRate();
}

void ZuAudioFormat::updateBitRate()
{
    if (container == kGivenBitRate)
        return;
    // 4-byte frames at 44100 Hz give 1411.2, stored as 1411.
    const double kilobits = double(frameBytes) * sampleRate * kAudioFormatBitsPerByte / kAudioFormatBitsPerKilobit;
    // Toward zero; a rate that is no number or out of range counts as none.
    bitRate = kilobits >= 0.0 && kilobits < double(std::numeric_limits<int>::max()) ? int(kilobits) : 0;
}
