/*
 * Picks an encoder by suffix and runs the life of the output file. begin opens it and writes a
 * header with the announced frame count, derived classes write the samples, and close corrects the
 * count, pads the data and closes the file. The correction relies on m_framesWritten, which
 * derived classes must keep up to date.
 */
#include "audio/files/zuaudioencoder.h"

#include "audio/files/zuaiffencoder.h"
#include "audio/files/zuwaveencoder.h"

#include <QFileInfo>

namespace {

constexpr int kEncoderBitsPerByte = 8;

bool encodableFormat(const ZuAudioFormat& format)
{
    return format.sampleFormat >= ZuAudioFile::kSample16 && format.sampleFormat <= ZuAudioFile::kSampleFloat
        && format.channels >= 1 && format.channels <= ZuAudioFile::kMaxChannels
        && format.sampleRate >= ZuAudioFile::kMinSampleRate && format.sampleRate <= ZuAudioFile::kMaxSampleRate;
}

} // namespace

ZuAudioEncoder* ZuAudioEncoder::create(const QString& path, const ZuAudioFormat& format, int blockFrames)
{
    if (!encodableFormat(format))
        return nullptr;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return new ZuWaveEncoder(path, format, blockFrames);
    if (suffix.compare(QLatin1String("aif"), Qt::CaseInsensitive) == 0)
        return new ZuAIFFEncoder(path, format, blockFrames);
    return nullptr;
}

ZuAudioEncoder::ZuAudioEncoder(const QString& path, const ZuAudioFormat& format)
    : m_file(path, nullptr)
    , m_path(path)
    , m_format(format)
{
    // The frame size always follows the code and channel count.
    m_format.frameBytes = ZuAudioFile::bitsOfSampleCode(m_format.sampleFormat) * m_format.channels / kEncoderBitsPerByte;
}

// Does not call close: a virtual writeHeader called from here would be the base one, which fails.
// Derived destructors have to close first.
ZuAudioEncoder::~ZuAudioEncoder() = default;

void ZuAudioEncoder::begin()
{
    // Unbuffered: a write the disk refuses fails at once with the system's
    // reason, where a buffered one fails later at a flush that loses it.
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_ok = false;
        return;
    }
    if (!writeHeader())
        m_ok = false;
}

bool ZuAudioEncoder::close()
{
    // A repeated close returns true even if the first one failed; errorString still gives the kept
    // reason.
    if (!m_file.isOpen())
        return true;
    bool ok = finish();
    if (!ok)
        m_closeError = errorString();
    m_file.close();
    // An error from closing counts only if finish succeeded, so it cannot replace the earlier
    // reason.
    if (ok && m_file.error() != QFileDevice::NoError) {
        ok = false;
        m_closeError = m_file.errorString();
    }
    return ok;
}

QString ZuAudioEncoder::errorString() const
{
    return m_closeError.isEmpty() ? m_file.writeError() : m_closeError;
}

bool ZuAudioEncoder::writeHeader()
{
    return false;
}

bool ZuAudioEncoder::finish()
{
    if (!m_file.isOpen())
        return true;
    bool ok = true;
    // Resampling and failed writes make the count differ from the one
    // announced at the start: the header always tells the frames written.
    if (m_format.frames != m_framesWritten) {
        m_format.frames = m_framesWritten;
        ok = writeHeader();
    }
    const qint64 dataSize = m_framesWritten * m_format.frameBytes;
    if (ok && (dataSize & 1)) {
        const char pad = 0;
        // The seek is needed because rewriting the header moves the file position. With data from
        // 54, 101 frames of 24-bit mono are 303 bytes, and the pad goes to 357.
        ok = m_file.seek(m_format.dataStart + dataSize) && m_file.write(&pad, 1) == 1;
    }
    return ok && m_file.flush();
}

unsigned ZuAudioEncoder::write(float** channels, unsigned frames)
{
    return 0;
}

int ZuAudioEncoder::fileType() const
{
    return -1;
}

void ZuAudioEncoder::setSampleRate(double rate)
{
    // Reaches the file with the next writeHeader, so set it before begin; finish rewrites the
    // header only when the frame count differs.
    m_format.setSampleRate(rate);
}

bool ZuAudioEncoder::isOk() const
{
    return m_ok;
}

ZuAudioFile::HeaderInfo ZuAudioEncoder::headerInfo(qint64 frames) const
{
    ZuAudioFile::HeaderInfo header;
    header.rate = m_format.sampleRate;
    header.channels = m_format.channels;
    header.bits = ZuAudioFile::bitsOfSampleCode(m_format.sampleFormat);
    header.floatSamples = m_format.sampleFormat == ZuAudioFile::kSampleFloat;
    // Swapping stands for big-endian output, as the AIFF encoder sets it.
    header.bigEndian = m_file.swapBytes();
    header.frames = frames;
    // The extensible form names at least the first speaker.
    header.channelMask = m_format.channelMask != 0 ? m_format.channelMask : 1;
    return header;
}

bool ZuAudioEncoder::holdsFrames(qint64 frames) const
{
    return false;
}
