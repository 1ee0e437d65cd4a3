/*
 * Reads and writes RIFF/WAVE headers. Reading walks the chunks until the format and the data
 * position are known; writing puts down RIFF, "fmt ", the extra chunks and the data chunk's header
 * in one pass. The static functions work on any ZuFile, which lets the block decoder and encoder
 * share them. headerChunkBytes, riffSize, dataStartOf and writeHeaderTo describe one layout, so a
 * change to one must be carried into the others. Sizes are cast to 32 bits when written, so
 * holdsFrames has to be asked beforehand.
 */
#include "audio/files/zuwavefile.h"

#include <cstring>
#include <limits>

namespace {

constexpr qint64 kWaveRiffHeaderSize = 12;
// A four-byte id and a 32-bit size; the size field does not count these 8 bytes.
constexpr qint64 kWaveChunkHeaderSize = 8;
constexpr quint32 kWavePcmFormatSize = 16;
// The 16 plain bytes, the 2-byte extension size and the 22 bytes of the extension: valid bits (2),
// channel mask (4) and GUID (16).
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
    // 1 for an odd size: 5 data bytes occupy 6 in the file.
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
    // The size must fit the int that QByteArray takes. Null data is accepted only for an empty
    // chunk.
    if (!chunksChangeable() || (size > 0 && !data) || size > quint32(std::numeric_limits<int>::max()))
        return false;
    // QByteArray copies the bytes, so the caller keeps its buffer. The record stays in the list
    // even when rewriting the header fails.
    m_chunks.append(Chunk{id, QByteArray(data, int(size))});
    return rewriteHeader ? writeHeader() : true;
}

void ZuWaveFile::readHeader()
{
    readHeaderWith(readHeaderOf);
}

bool ZuWaveFile::readHeaderOf(ZuFile& file, HeaderInfo& header)
{
    const qint64 fileEnd = file.size();
    Format format;
    quint32 channelMask = 0;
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
        // An unreadable chunk header, normally the end of the file, ends the walk; whether enough
        // was found is decided after the loop.
        if (!readChunkHeader(file, position, id, size))
            break;
        if (!riff) {
            char form[4];
            if (!sameId(id, "RIFF") || file.read(form, 4) != 4 || !sameId(form, "WAVE"))
                break;
            riff = true;
            // The other chunks lie inside the RIFF chunk, so the walk steps to its first inner
            // chunk instead of past its size.
            position = kWaveRiffHeaderSize;
            continue;
        }
        if (sameId(id, "RIFF"))
            break;
        if (sameId(id, "fmt ")) {
            // The format chunk must lie wholly inside the file. A second one ends the walk, and
            // the first stays in force.
            if (haveFormat || position + kWaveChunkHeaderSize + size > fileEnd
                || !readFormat(file, size, format, channelMask))
                break;
            haveFormat = true;
        } else if (sameId(id, "data")) {
            // Only the first data chunk is used; a second one stops the walk.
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
        // The sampler and instrument flags serve only this early stop; without both chunks the
        // walk goes on after the data.
        if (haveFormat && haveData && haveSampler && haveInstrument)
            break;
        position = nextChunkPosition(file, position, size);
    }
    if (!riff || !haveFormat || !haveData)
        return false;
    // A data chunk cut short by the end of the file holds what is there.
    const qint64 bytes = qBound<qint64>(0, fileEnd - dataStart, dataSize);
    // With a stated data size of 1000 but only 600 bytes left in the file, bytes is 600; 2
    // channels of 16 bits make 4 bytes per frame, so 150 frames.
    const int bytesPerFrame = format.channels * format.bits / 8;
    header.rate = format.rate;
    header.channels = format.channels;
    header.bits = format.bits;
    header.floatSamples = format.floatSamples;
    header.bigEndian = false;
    header.dataOffset = dataStart;
    header.frames = bytes / bytesPerFrame;
    header.channelMask = channelMask;
    return true;
}

bool ZuWaveFile::readFormat(ZuFile& file, quint32 size, Format& format, quint32& channelMask)
{
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
    // The fields are read in file order from the current position, right behind the chunk header.
    // The byte rate is read only to reach the fields after it and is not checked.
    if (size < kWavePcmFormatSize || !file.read(tag) || !file.read(channels) || !file.read(rate)
        || !file.read(byteRate) || !file.read(blockAlign) || !file.read(bits))
        return false;
    bool floatSamples = tag == kWaveTagFloat;
    channelMask = 0;
    if (tag == kWaveTagExtensible) {
        quint16 extensionSize = 0;
        quint16 validBits = 0;
        unsigned char guid[kWaveGuidSize];
        // The extensible form needs its full 40 bytes and the known GUID tail. The valid bits are
        // read only to get past them; the stored width comes from bits.
        if (size < kWaveExtensibleFormatSize || !file.read(extensionSize) || !file.read(validBits)
            || !file.read(channelMask) || file.read(reinterpret_cast<char*>(guid), kWaveGuidSize) != kWaveGuidSize
            || std::memcmp(guid + kWaveGuidTagBytes, kWaveGuidTail, sizeof(kWaveGuidTail)) != 0)
            return false;
        // The low byte comes first: 3 followed by 0 gives tag 3, float.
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
    // The stated frame size must agree with the computed one: 2 channels of 16 bits need a
    // blockAlign of 4. format is filled only after this last check, so a refused chunk leaves it
    // untouched.
    if (!formatUsable(rate, channels, storedBits, floatSamples) || blockAlign != channels * storedBits / 8)
        return false;
    format.rate = rate;
    format.channels = channels;
    format.bits = storedBits;
    format.floatSamples = floatSamples;
    return true;
}

qint64 ZuWaveFile::nextChunkPosition(ZuFile& file, qint64 position, quint32 size)
{
    // A chunk at 36 with size 5 ends at 49, so the next is expected at 50. 49 is chosen only if an
    // id stands there and none stands at 50. Even sizes need no look into the file.
    const qint64 end = position + kWaveChunkHeaderSize + size;
    if (!waveChunkPad(size))
        return end;
    // Files of older versions follow odd data with a chunk at once.
    if (!chunkIdAt(file, end + 1) && chunkIdAt(file, end))
        return end;
    return end + 1;
}

bool ZuWaveFile::chunkIdAt(ZuFile& file, qint64 position)
{
    char id[4];
    // A failed seek or a short read counts as no id, so an odd chunk at the end of the file is
    // taken as padded.
    return file.seek(position) && file.read(id, 4) == 4 && isChunkId(id);
}

qint64 ZuWaveFile::headerChunkBytes(int channels, const QList<Chunk>& chunks)
{
    // Stereo with one extra chunk of 5 bytes gives 8 + 16 for the format and 8 + 5 + 1 for the
    // extra, 38 in all.
    qint64 bytes = kWaveChunkHeaderSize + (channels > kWaveMaxPlainChannels ? kWaveExtensibleFormatSize : kWavePcmFormatSize);
    for (const Chunk& chunk : chunks)
        bytes += kWaveChunkHeaderSize + chunk.data.size() + waveChunkPad(chunk.data.size());
    return bytes;
}

qint64 ZuWaveFile::riffSize(int channels, const QList<Chunk>& chunks, qint64 dataSize)
{
    // The RIFF size leaves out its own id and size field but counts "WAVE" and the pad bytes.
    // Stereo without extras and with 1000 data bytes: 4 + 24 + 8 + 1000 = 1036.
    return kWaveRiffHeaderSize - kWaveChunkHeaderSize + headerChunkBytes(channels, chunks) + kWaveChunkHeaderSize
        + dataSize + waveChunkPad(dataSize);
}

qint64 ZuWaveFile::dataStartOf(const HeaderInfo& header, const QList<Chunk>& chunks)
{
    // Six channels without extra chunks use the extensible form: 12 + 48 + 8 = 68.
    return kWaveRiffHeaderSize + headerChunkBytes(header.channels, chunks) + kWaveChunkHeaderSize;
}

bool ZuWaveFile::holdsFrames(const HeaderInfo& header, const QList<Chunk>& chunks)
{
    const qint64 bytesPerFrame = qint64(header.channels) * header.bits / 8;
    // Dividing the limit first keeps the later product from overflowing. At 4 bytes per frame
    // 1073741823 frames pass here, but their 4294967292 bytes plus 36 of header exceed the limit,
    // and the riffSize test refuses them.
    if (bytesPerFrame <= 0 || header.frames < 0 || header.frames > kWaveMaxRiffSize / bytesPerFrame)
        return false;
    return riffSize(header.channels, chunks, header.frames * bytesPerFrame) <= kWaveMaxRiffSize;
}

bool ZuWaveFile::canHoldFrames(qint64 frames) const
{
    // Uses the same format and chunk list as writeHeader with only the frame count replaced, so
    // the answer fits the header that would be written.
    HeaderInfo header = writeFormat();
    header.frames = frames;
    return holdsFrames(header, m_chunks);
}

bool ZuWaveFile::unsignedBytes() const
{
    return true;
}

bool ZuWaveFile::writeHeader()
{
    HeaderInfo header = writeFormat();
    header.channelMask = kWaveChannelMask;
    // The data start is worked out first so that headerWritable can refuse before any byte of the
    // file is overwritten.
    const qint64 dataStart = dataStartOf(header, m_chunks);
    if (!headerWritable(dataStart))
        return false;
    return writeHeaderTo(*this, header, m_chunks)
        && finishHeader(dataStart, header.frames * frameSize(), false);
}

bool ZuWaveFile::writeHeaderTo(ZuFile& file, const HeaderInfo& header, const QList<Chunk>& chunks)
{
    const quint16 bytesPerFrame = quint16(header.channels * header.bits / 8);
    const qint64 dataSize = header.frames * bytesPerFrame;
    const bool extensible = header.channels > kWaveMaxPlainChannels;
    const quint16 subFormat = header.floatSamples ? kWaveTagFloat : kWaveTagPcm;
    const quint16 tag = extensible ? kWaveTagExtensible : subFormat;
    const quint32 rate = quint32(header.rate);
    // The && chain keeps the fields in file order and skips everything after the first failed
    // write; ok carries that on through the parts below.
    bool ok = file.reset() && file.write("RIFF", 4) == 4
        && file.write(quint32(riffSize(header.channels, chunks, dataSize))) && file.write("WAVE", 4) == 4
        && file.write("fmt ", 4) == 4 && file.write(extensible ? kWaveExtensibleFormatSize : kWavePcmFormatSize)
        && file.write(tag) && file.write(quint16(header.channels)) && file.write(rate)
        && file.write(quint32(rate * bytesPerFrame)) && file.write(bytesPerFrame) && file.write(quint16(header.bits));
    // The extension belongs to the "fmt " chunk, so it must directly follow the bits field and
    // precede the extra chunks. The sub-format tag goes low byte first, as readFormat expects.
    if (extensible) {
        unsigned char guid[kWaveGuidSize];
        guid[0] = uchar(subFormat);
        guid[1] = uchar(subFormat >> 8);
        std::memcpy(guid + kWaveGuidTagBytes, kWaveGuidTail, sizeof(kWaveGuidTail));
        ok = ok && file.write(kWaveExtensionSize) && file.write(quint16(header.bits)) && file.write(header.channelMask)
            && file.write(reinterpret_cast<const char*>(guid), kWaveGuidSize) == kWaveGuidSize;
    }
    for (const Chunk& chunk : chunks) {
        const char zero = 0;
        // The stored size leaves out the pad byte, while the RIFF size counts it.
        ok = ok && file.write(chunk.id) && file.write(quint32(chunk.data.size()))
            && file.QFile::write(chunk.data) == chunk.data.size()
            && (!waveChunkPad(chunk.data.size()) || file.write(&zero, 1) == 1);
    }
    // The pad byte after odd data replaces the older "Fake" chunk.
    return ok && file.write("data", 4) == 4 && file.write(quint32(dataSize));
}
