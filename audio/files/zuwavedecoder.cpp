/*
 * Reads interleaved sample blocks from a file and converts them to one float array per channel.
 * readHeader turns the header into m_format, picks the converter and sizes the block buffer; read
 * and seekFrame depend on all of that and share m_currentFrame. The header reader, container code
 * and 8-bit signedness are virtual, so a subclass can keep the block logic for another container.
 */
#include "audio/files/zuwavedecoder.h"

#include "audio/files/zuwavefile.h"

#include <algorithm>

namespace {

// Block sizes a caller may ask for; larger ones would only waste memory.
constexpr int kWaveDecoderMaxBlockFrames = 1 << 20;
constexpr int kWaveDecoderBitsPerByte = 8;

int sampleCodeOf(const ZuAudioFile::HeaderInfo& header)
{
    // Only 32-bit samples can be either integer or float, so the float flag is not consulted for
    // the other widths.
    switch (header.bits) {
    case 8: return ZuAudioFile::kSample8;
    case 16: return ZuAudioFile::kSample16;
    case 24: return ZuAudioFile::kSample24;
    case 32: return header.floatSamples ? ZuAudioFile::kSampleFloat : ZuAudioFile::kSample32;
    default: return ZuAudioFile::kSampleNone;
    }
}

} // namespace

ZuWaveDecoder::ZuWaveDecoder(const QString& path, int blockFrames)
    : ZuAudioDecoder(path)
    , m_blockFrames(std::clamp(blockFrames, 1, kWaveDecoderMaxBlockFrames))
{
}

bool ZuWaveDecoder::readHeader(bool force)
{
    if (!force && m_format)
        return true;
    if (!m_file.isOpen())
        return false;
    ZuAudioFile::HeaderInfo header;
    // The file classes' reader accepts only formats the converters handle.
    const int code = readHeaderInfo(header) ? sampleCodeOf(header) : ZuAudioFile::kSampleNone;
    const ZuAudioFile::ReadConverter convert = ZuAudioFile::readConverter(code, header.bigEndian, unsignedBytes());
    if (!convert) {
        // A forced read that fails also drops the earlier format, so the next unforced call tries
        // the header again.
        m_format.reset();
        return false;
    }
    ZuAudioFormat format;
    format.container = container();
    format.channels = header.channels;
    format.channelMask = header.channelMask;
    format.dataStart = header.dataOffset;
    format.frames = header.frames;
    format.setSampleFormat(code);
    format.setSampleRate(header.rate);
    // One block in file form: 4096 frames of 2 channels at 24 bits take 4096 * 2 * 24 / 8 = 24576
    // bytes.
    m_block = QByteArray(int(m_blockFrames * qint64(header.channels) * header.bits / kWaveDecoderBitsPerByte), '\0');
    m_convert = convert;
    // A format read again replaces the values, not the object callers hold.
    if (m_format)
        *m_format = format;
    else
        m_format = std::make_unique<ZuAudioFormat>(format);
    m_currentFrame = 0;
    return true;
}

qint64 ZuWaveDecoder::seekFrame(qint64 frame)
{
    // The header as read once: reading it again would change the format
    // under a caller that holds it.
    if (!m_file.isOpen() || !readHeader(false))
        return 0;
    // The frame count itself is a legal target, the end, where read returns 0. If the file seek
    // fails, the old position stays and is returned.
    const qint64 target = std::clamp<qint64>(frame, 0, m_format->frames);
    if (m_file.seek(m_format->dataStart + target * m_format->frameBytes))
        m_currentFrame = target;
    return m_currentFrame;
}

unsigned ZuWaveDecoder::read(float** channels, unsigned frames)
{
    if (!open() || !channels)
        return 0;
    const qint64 left = m_format->frames - m_currentFrame;
    // Zero frames asks for a whole block. With 512 requested, 100 left and a block of 4096, 100
    // are read, so callers must use the returned count.
    const qint64 wanted = std::min<qint64>({frames == 0 ? m_blockFrames : qint64(frames), left, m_blockFrames});
    if (wanted <= 0)
        return 0;
    const qint64 position = m_format->dataStart + m_currentFrame * m_format->frameBytes;
    if (m_file.pos() != position && !m_file.seek(position))
        return 0;
    const int bytes = m_file.read(m_block.data(), int(wanted * m_format->frameBytes));
    // The division drops a partial frame: 10 bytes at 4 per frame count as 2 frames, and the next
    // read seeks back to the start of the third.
    const qint64 got = bytes / m_format->frameBytes;
    if (got <= 0)
        return 0;
    m_convert(channels, m_block.constData(), got, m_format->channels, 0);
    m_currentFrame += got;
    return unsigned(got);
}

double ZuWaveDecoder::progress()
{
    // Header and trailing chunks count as well, so the value need not start at 0 or end at 1.
    const qint64 size = m_file.size();
    return m_file.isOpen() && size > 0 ? double(m_file.pos()) / double(size) : 0.0;
}

bool ZuWaveDecoder::readHeaderInfo(ZuAudioFile::HeaderInfo& header)
{
    return ZuWaveFile::readHeaderOf(m_file, header);
}

int ZuWaveDecoder::container() const
{
    return ZuAudioFormat::kWave;
}

bool ZuWaveDecoder::unsignedBytes() const
{
    return true;
}
