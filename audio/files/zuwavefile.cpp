#include "audio/files/zuwavefile.h"

#include <cstring>
#include <limits>

namespace {

constexpr qint64 kWaveRiffHeaderSize = 12;
constexpr qint64 kWaveChunkHeaderSize = 8;
constexpr quint32 kWavePcmFormatSize = 16;
constexpr quint32 kWaveExtensibleFormatSize = 40;
constexpr quint16 kWaveExtensionSize = 22;
constexpr quint16 kWaveTagPcm = 1;
constexpr quint16 kWaveTagFloat = 3;
constexpr quint16 kWaveTagExtensible = 0xFFFE;
constexpr quint32 kWaveChannelMask = 0x3F;
constexpr int kWaveMaxPlainChannels = 2;
constexpr int kWaveFloatBits = 32;
constexpr qint64 kWaveMaxRiffSize = 0xFFFFFFFFLL;
constexpr int kWaveGuidSize = 16;
constexpr int kWaveGuidTagBytes = 2;
// The sub-format GUIDs 0000000X-0000-0010-8000-00AA00389B71 after their
// first two bytes, which hold the format tag.
const unsigned char kWaveGuidTail[kWaveGuidSize - kWaveGuidTagBytes] = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

qint64 waveChunkPad(qint64 size)
{
    return size & 1;
}

} // namespace

ZuWaveFile::ZuWaveFile(const QString& fileName, ZuObject* owner)
    : ZuAudioFile(fileName, owner)
{
}

ZuWaveFile::~ZuWaveFile()
{
    finishWriting();
}

QString ZuWaveFile::suffix() const
{
    return QStringLiteral(".wav");
}

bool ZuWaveFile::addChunk(quint32 id, const char* data, quint32 size, bool rewriteHeader)
{
    if (!chunksChangeable() || (size > 0 && !data) || size > quint32(std::numeric_limits<int>::max()))
        return false;
    m_chunks.append(Chunk{id, QByteArray(data, int(size))});
    return rewriteHeader ? writeHeader() : true;
}

void ZuWaveFile::readHeader()
{
    if (m_headerRead)
        return;
    m_valid = false;
    if (!QFile::isOpen())
        return;
    m_headerRead = true;

    const qint64 fileEnd = QFile::size();
    Format format;
    bool riff = false;
    bool haveFormat = false;
    bool haveData = false;
    bool haveSampler = false;
    bool haveInstrument = false;
    qint64 dataStart = 0;
    quint32 dataSize = 0;
    qint64 position = 0;
    for (;;) {
        char id[4];
        quint32 size = 0;
        if (!readChunkHeader(position, id, size))
            break;
        if (!riff) {
            char form[4];
            if (!sameId(id, "RIFF") || ZuFile::read(form, 4) != 4 || !sameId(form, "WAVE"))
                break;
            riff = true;
            position = kWaveRiffHeaderSize;
            continue;
        }
        if (sameId(id, "RIFF"))
            break;
        if (sameId(id, "fmt ")) {
            if (haveFormat || position + kWaveChunkHeaderSize + size > fileEnd || !readFormat(size, format))
                break;
            haveFormat = true;
        } else if (sameId(id, "data")) {
            if (haveData)
                break;
            haveData = true;
            dataStart = position + kWaveChunkHeaderSize;
            dataSize = size;
        } else if (sameId(id, "smpl")) {
            haveSampler = true;
        } else if (sameId(id, "inst")) {
            haveInstrument = true;
        }
        if (haveFormat && haveData && haveSampler && haveInstrument)
            break;
        position = nextChunkPosition(position, size);
    }
    if (!riff || !haveFormat || !haveData)
        return;
    // A data chunk cut short by the end of the file holds what is there.
    const qint64 bytes = qBound<qint64>(0, fileEnd - dataStart, dataSize);
    const int bytesPerFrame = format.channels * format.bits / 8;
    setReadFormat(format.rate, format.channels, format.bits, format.floatSamples, false, dataStart,
                  bytes / bytesPerFrame);
    m_valid = true;
}

bool ZuWaveFile::readFormat(quint32 size, Format& format)
{
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
    if (size < kWavePcmFormatSize || !ZuFile::read(tag) || !ZuFile::read(channels) || !ZuFile::read(rate)
        || !ZuFile::read(byteRate) || !ZuFile::read(blockAlign) || !ZuFile::read(bits))
        return false;
    bool floatSamples = tag == kWaveTagFloat;
    if (tag == kWaveTagExtensible) {
        quint16 extensionSize = 0;
        quint16 validBits = 0;
        quint32 channelMask = 0;
        unsigned char guid[kWaveGuidSize];
        if (size < kWaveExtensibleFormatSize || !ZuFile::read(extensionSize) || !ZuFile::read(validBits)
            || !ZuFile::read(channelMask) || ZuFile::read(reinterpret_cast<char*>(guid), kWaveGuidSize) != kWaveGuidSize
            || std::memcmp(guid + kWaveGuidTagBytes, kWaveGuidTail, sizeof(kWaveGuidTail)) != 0)
            return false;
        const quint16 subFormat = quint16(guid[0] | guid[1] << 8);
        if (subFormat == kWaveTagFloat)
            floatSamples = true;
        else if (subFormat != kWaveTagPcm)
            return false;
    } else if (tag != kWaveTagPcm && tag != kWaveTagFloat) {
        return false;
    }
    // Integer samples of odd widths sit in whole bytes.
    const int storedBits = floatSamples ? bits : containerBits(bits);
    if (!formatUsable(rate, channels, storedBits, floatSamples) || blockAlign != channels * storedBits / 8)
        return false;
    format.rate = rate;
    format.channels = channels;
    format.bits = storedBits;
    format.floatSamples = floatSamples;
    return true;
}

qint64 ZuWaveFile::nextChunkPosition(qint64 position, quint32 size)
{
    const qint64 end = position + kWaveChunkHeaderSize + size;
    if (!waveChunkPad(size))
        return end;
    // Files of older versions follow odd data with a chunk at once.
    if (!chunkIdAt(end + 1) && chunkIdAt(end))
        return end;
    return end + 1;
}

bool ZuWaveFile::chunkIdAt(qint64 position)
{
    char id[4];
    return QFile::seek(position) && ZuFile::read(id, 4) == 4 && isChunkId(id);
}

qint64 ZuWaveFile::headerChunkBytes() const
{
    qint64 bytes = kWaveChunkHeaderSize
        + (m_channelCount > kWaveMaxPlainChannels ? kWaveExtensibleFormatSize : kWavePcmFormatSize);
    for (const Chunk& chunk : m_chunks)
        bytes += kWaveChunkHeaderSize + chunk.data.size() + waveChunkPad(chunk.data.size());
    return bytes;
}

qint64 ZuWaveFile::riffSize(qint64 dataSize) const
{
    return kWaveRiffHeaderSize - kWaveChunkHeaderSize + headerChunkBytes() + kWaveChunkHeaderSize + dataSize
        + waveChunkPad(dataSize);
}

bool ZuWaveFile::canHoldFrames(qint64 frames) const
{
    const int bytesPerFrame = frameSize();
    if (bytesPerFrame <= 0 || frames < 0 || frames > kWaveMaxRiffSize / bytesPerFrame)
        return false;
    return riffSize(frames * bytesPerFrame) <= kWaveMaxRiffSize;
}

bool ZuWaveFile::unsignedBytes() const
{
    return true;
}

bool ZuWaveFile::writeHeader()
{
    const qint64 dataStart = kWaveRiffHeaderSize + headerChunkBytes() + kWaveChunkHeaderSize;
    if (!headerWritable(dataStart))
        return false;
    const qint64 dataSize = m_frameCount * frameSize();

    const bool extensible = m_channelCount > kWaveMaxPlainChannels;
    const bool floatSamples = m_bitsPerSample == kWaveFloatBits;
    const quint16 tag = extensible ? kWaveTagExtensible : (floatSamples ? kWaveTagFloat : kWaveTagPcm);
    const quint16 bytesPerFrame = quint16(frameSize());
    const quint32 rate = quint32(m_sampleRate);
    bool ok = QFile::reset() && write("RIFF", 4) == 4 && write(quint32(riffSize(dataSize)))
        && write("WAVE", 4) == 4 && write("fmt ", 4) == 4
        && write(extensible ? kWaveExtensibleFormatSize : kWavePcmFormatSize) && write(tag)
        && write(quint16(m_channelCount)) && write(rate) && write(quint32(rate * bytesPerFrame))
        && write(bytesPerFrame) && write(quint16(m_bitsPerSample));
    if (extensible) {
        unsigned char guid[kWaveGuidSize];
        const quint16 subFormat = floatSamples ? kWaveTagFloat : kWaveTagPcm;
        guid[0] = uchar(subFormat);
        guid[1] = uchar(subFormat >> 8);
        std::memcpy(guid + kWaveGuidTagBytes, kWaveGuidTail, sizeof(kWaveGuidTail));
        ok = ok && write(kWaveExtensionSize) && write(quint16(m_bitsPerSample)) && write(kWaveChannelMask)
            && write(reinterpret_cast<const char*>(guid), kWaveGuidSize) == kWaveGuidSize;
    }
    for (const Chunk& chunk : qAsConst(m_chunks)) {
        const char zero = 0;
        ok = ok && write(chunk.id) && write(quint32(chunk.data.size()))
            && QFile::write(chunk.data) == chunk.data.size()
            && (!waveChunkPad(chunk.data.size()) || write(&zero, 1) == 1);
    }
    ok = ok && write("data", 4) == 4 && write(quint32(dataSize));
    // The pad byte after odd data replaces the older "Fake" chunk.
    return ok && finishHeader(dataStart, dataSize, false);
}
