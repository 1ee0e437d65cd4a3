/*
 * Writes float blocks as WAV samples behind a header made for m_format.frames. writeHeader sets
 * the data start from which write computes its file positions, so it has to run first. write
 * converts into one reused block buffer and advances m_framesWritten by whole frames. Both ask
 * holdsFrames before writing, which keeps the sizes within the header's 32-bit fields.
 */
#include "audio/files/zuwaveencoder.h"

#include "audio/files/zuwavefile.h"

#include <algorithm>

namespace {

constexpr int kWaveEncoderMaxBlockFrames = 1 << 20;

} // namespace

ZuWaveEncoder::ZuWaveEncoder(const QString& path, const ZuAudioFormat& format, int blockFrames)
    : ZuAudioEncoder(path, format)
    , m_blockFrames(std::clamp(blockFrames, 1, kWaveEncoderMaxBlockFrames))
{
    m_format.container = ZuAudioFormat::kWave;
    // Without a frame size the buffer stays empty; write refuses such a format before it uses the
    // buffer.
    if (m_format.frameBytes > 0)
        m_block = QByteArray(int(qint64(m_blockFrames) * m_format.frameBytes), '\0');
}

ZuWaveEncoder::~ZuWaveEncoder()
{
    // Closing here, not just in the base destructor, lets virtual calls still reach this class's
    // overrides.
    close();
}

bool ZuWaveEncoder::writeHeader()
{
    const ZuAudioFile::HeaderInfo header = headerInfo(m_format.frames);
    if (!holdsFrames(header.frames) || !ZuWaveFile::writeHeaderTo(m_file, header, {}))
        return false;
    // Needs the same header and empty chunk list as the writer above. Stereo gives 12 + 24 + 8 =
    // 44.
    m_format.dataStart = ZuWaveFile::dataStartOf(header, {});
    return true;
}

unsigned ZuWaveEncoder::write(float** channels, unsigned frames)
{
    const ZuAudioFile::WriteConverter convert = ZuAudioFile::writeConverter(m_format.sampleFormat, m_file.swapBytes());
    const int frameBytes = m_format.frameBytes;
    if (!channels || !convert || frameBytes <= 0 || !m_file.isOpen() || !(m_file.openMode() & QIODevice::WriteOnly))
        return 0;
    // At most one block is taken per call; the caller continues from the returned count.
    const qint64 count = std::min<qint64>(frames, m_blockFrames);
    if (count <= 0 || !holdsFrames(m_framesWritten + count))
        return 0;
    // The converters limit what they write; the caller's samples are limited too.
    for (int c = 0; c < m_format.channels; ++c) {
        float* samples = channels[c];
        for (qint64 i = 0; i < count; ++i)
            samples[i] = samples[i] > 1.0f ? 1.0f : (samples[i] < -1.0f ? -1.0f : samples[i]);
    }
    const qint64 position = m_format.dataStart + m_framesWritten * frameBytes;
    if (m_file.pos() != position && !m_file.seek(position))
        return 0;
    convert(m_block.data(), channels, count, m_format.channels, 0);
    const int bytes = m_file.write(m_block.constData(), int(count * frameBytes));
    // A frame written in part is not counted, so the next call seeks back and overwrites it.
    const qint64 written = bytes / frameBytes;
    m_framesWritten += written;
    return unsigned(written);
}

int ZuWaveEncoder::fileType() const
{
    return ZuAudioFormat::kWave;
}

bool ZuWaveEncoder::holdsFrames(qint64 frames) const
{
    return ZuWaveFile::holdsFrames(headerInfo(frames), {});
}
