#include "audio/zuaudiofilereader.h"

#include "audio/files/zuaudiofile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReaderFirstWindowChannels = 2;
// Added before taking the integer part of the first file frame.
constexpr double kReaderStartRounding = 0.4999999;
// Frames a resampled read may miss at the file's end and still succeed.
constexpr qint64 kReaderTolerableMissing = 3;

} // namespace

ZuAudioFileReader::ZuAudioFileReader()
{
    allocateWindow(kReaderFirstWindowChannels);
    reset();
}

ZuAudioFileReader::~ZuAudioFileReader()
{
    freeWindow();
}

void ZuAudioFileReader::reset()
{
    m_expectedStart = -1;
    m_lastFile = nullptr;
    m_phase = 0.0;
    m_step = 1.0;
    m_filePosition = -1;
    m_available = 0;
    std::fill(m_history, m_history + m_windowChannels, 0.0f);
}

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
    if (m_windowChannels < channelCount) {
        freeWindow();
        allocateWindow(channelCount);
        reset();
    }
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
