/*
 * Reads and writes AIFF and AIFF-C headers. The static functions work on any ZuFile, so the file
 * class, the decoder and the encoder share them. Reading walks the chunks until COMM and SSND are
 * both found and fills a HeaderInfo with the frames really present. Writing puts FORM, COMM and
 * SSND in one fixed order, so the data start is computed, not searched. Multi-byte fields rely on
 * the file's byte swapping, which must be on before either direction runs.
 */
#include "audio/files/zuaifffile.h"

#include <cmath>

namespace {

constexpr qint64 kAiffFormHeaderSize = 12;
constexpr qint64 kAiffChunkHeaderSize = 8;
// Channels 2, frames 4, sample size 2 and rate 10 bytes make 18; the type adds 4 for 22, and the
// 22-byte name makes 44.
constexpr quint32 kAiffCommonSize = 18;
constexpr quint32 kAiffCompressedCommonSize = 22;
constexpr quint32 kAiffFloatCommonSize = 44;
// Offset and block size fields before the sound data.
constexpr quint32 kAiffSoundHeaderSize = 8;
constexpr int kAiffFloatBits = 32;
// Sizes are signed 32-bit fields.
constexpr qint64 kAiffMaxFormSize = 0x7FFFFFFFLL;
constexpr qint64 kAiffMaxFrames = 0xFFFFFFFFLL;
// How far the reader looks for a chunk id after bytes that are none.
constexpr qint64 kAiffResyncLimit = 4096;
constexpr qint64 kAiffResyncStep = 2;
// 80-bit extended: exponent bias, and the exponent of a mantissa whose
// high word holds an integer at bit 31.
constexpr int kAiffExponentBias = 16383;
constexpr int kAiffMantissaBits = 63;
// 16383 + 31: the value of a mantissa with bit 31 of its high word set is then that word itself.
constexpr int kAiffIntegerExponent = 16414;
constexpr quint16 kAiffSignBit = 0x8000;
constexpr quint32 kAiffTopBit = 0x80000000u;
// "fl32" and its name as a Pascal string of even length.
const char kAiffFloatName[] = "\x15" "32-bit Floating Point";
// The length byte 0x15 plus its 21 characters; being even, the string needs no pad byte.
constexpr int kAiffFloatNameSize = 22;

} // namespace

ZuAIFFFile::ZuAIFFFile(const QString& fileName, ZuObject* owner)
    : ZuAudioFile(fileName, owner)
{
    m_bigEndian = true;
    setSwapBytes(true);
}

ZuAIFFFile::~ZuAIFFFile()
{
    finishWriting();
}

QString ZuAIFFFile::suffix() const
{
    return QStringLiteral(".aif");
}

void ZuAIFFFile::readHeader()
{
    readHeaderWith(readHeaderOf);
}

bool ZuAIFFFile::readHeaderOf(ZuFile& file, HeaderInfo& header)
{
    char id[4];
    char form[4];
    quint32 size = 0;
    // The form type is read right behind the chunk header. The FORM size is not used: the file's
    // own size limits the data below.
    if (!readChunkHeader(file, 0, id, size) || file.read(form, 4) != 4 || !sameId(id, "FORM"))
        return false;
    const bool compressed = sameId(form, "AIFC");
    if (!compressed && !sameId(form, "AIFF"))
        return false;

    const qint64 fileEnd = file.size();
    Format format;
    bool haveFormat = false;
    bool haveSound = false;
    qint64 soundPosition = 0;
    quint32 soundSize = 0;
    quint32 soundOffset = 0;
    qint64 resynced = 0;
    qint64 position = kAiffFormHeaderSize;
    // COMM and SSND may come in either order, with other chunks between them; a header that cannot
    // be read ends the walk.
    while (!(haveFormat && haveSound)) {
        if (!readChunkHeader(file, position, id, size))
            break;
        if (!isChunkId(id)) {
            // Bytes that are no chunk id: look for one a few steps on.
            resynced += kAiffResyncStep;
            // The count is never reset, so the limit holds for all searching in the file together:
            // 2048 steps of 2 bytes.
            if (resynced > kAiffResyncLimit)
                break;
            position += kAiffResyncStep;
            continue;
        }
        if (sameId(id, "COMM")) {
            // A second COMM ends the walk and the first one stays in force; the same goes for
            // SSND.
            if (haveFormat)
                break;
            if (!readFormat(file, size, compressed, format))
                return false;
            haveFormat = true;
        } else if (sameId(id, "SSND")) {
            if (haveSound)
                break;
            quint32 blockSize = 0;
            if (!file.read(soundOffset) || !file.read(blockSize))
                return false;
            haveSound = true;
            soundPosition = position;
            soundSize = size;
        }
        // Every chunk is skipped by its size and the pad byte after an odd size.
        position += kAiffChunkHeaderSize + size + (size & 1);
    }
    if (!haveFormat)
        return false;
    qint64 frames = 0;
    qint64 dataStart = 0;
    if (haveSound) {
        const int bytesPerFrame = format.channels * format.bits / 8;
        dataStart = soundPosition + kAiffChunkHeaderSize + kAiffSoundHeaderSize + soundOffset;
        // The chunk size and the file's end both limit the data, so a truncated file gives the
        // whole frames it still has. With SSND at 38, offset 0 and size 408, data runs from 54 to
        // 454: 100 frames of 16-bit stereo, or 50 if the file ends at 254. COMM's count is a
        // further upper limit.
        const qint64 dataEnd = qMin(fileEnd, soundPosition + kAiffChunkHeaderSize + qint64(soundSize));
        frames = qMin<qint64>(format.frames, qMax<qint64>(0, dataEnd - dataStart) / bytesPerFrame);
    } else if (format.frames != 0) {
        // Frames without sound data.
        return false;
    }
    header.rate = format.rate;
    header.channels = format.channels;
    header.bits = format.bits;
    header.floatSamples = format.floatSamples;
    header.bigEndian = format.bigEndian;
    header.dataOffset = dataStart;
    header.frames = frames;
    header.channelMask = 0;
    return true;
}

// Reads the fields in file order from the current position, just behind the COMM chunk header. The
// format is assigned after the last check, so a refused chunk leaves it unchanged.
bool ZuAIFFFile::readFormat(ZuFile& file, quint32 size, bool compressed, Format& format)
{
    quint16 channels = 0;
    quint32 frames = 0;
    quint16 sampleSize = 0;
    quint16 exponent = 0;
    quint32 mantissaHigh = 0;
    quint32 mantissaLow = 0;
    if (size < kAiffCommonSize || !file.read(channels) || !file.read(frames) || !file.read(sampleSize)
        || !file.read(exponent) || !file.read(mantissaHigh) || !file.read(mantissaLow))
        return false;
    bool floatSamples = false;
    bool bigEndian = true;
    if (compressed) {
        char type[4];
        if (size < kAiffCompressedCommonSize || file.read(type, 4) != 4)
            return false;
        if (sameId(type, "fl32") || sameId(type, "FL32")) {
            floatSamples = true;
            // The type decides the width here, whatever sample size the chunk gave.
            sampleSize = kAiffFloatBits;
        } else if (sameId(type, "sowt") || sameId(type, "42n1") || sameId(type, "23ni")) {
            // Little-endian integers; libsndfile names 24 and 32 bits so.
            bigEndian = false;
        } else if (!sameId(type, "NONE") && !sameId(type, "twos") && !sameId(type, "in24")
                   && !sameId(type, "in32")) {
            // Compressed or unsigned samples that the converters cannot read.
            return false;
        }
    }
    // A set sign bit would mean a negative rate.
    if (exponent & kAiffSignBit)
        return false;
    const quint64 mantissa = quint64(mantissaHigh) << 32 | mantissaLow;
    // For 44100 the exponent is 16398 and the mantissa 44100 shifted left by 48; 16398 - 16383 -
    // 63 = -48 shifts it back to 44100.
    const double rate = std::ldexp(double(mantissa), int(exponent) - kAiffExponentBias - kAiffMantissaBits);
    const int bits = floatSamples ? int(sampleSize) : containerBits(sampleSize);
    if (!formatUsable(rate, channels, bits, floatSamples))
        return false;
    format.rate = rate;
    format.channels = channels;
    format.bits = bits;
    format.frames = frames;
    format.floatSamples = floatSamples;
    format.bigEndian = bigEndian;
    return true;
}

qint64 ZuAIFFFile::formSize(bool floatSamples, qint64 dataSize)
{
    const quint32 commonSize = floatSamples ? kAiffFloatCommonSize : kAiffCommonSize;
    // Counts what follows the FORM chunk header, pad byte included: 400 bytes of integer samples
    // give 4 + 8 + 18 + 8 + 8 + 400 = 446, in a file of 454 bytes.
    return kAiffFormHeaderSize - kAiffChunkHeaderSize + kAiffChunkHeaderSize + commonSize + kAiffChunkHeaderSize
        + kAiffSoundHeaderSize + dataSize + (dataSize & 1);
}

qint64 ZuAIFFFile::dataStartOf(const HeaderInfo& header)
{
    const quint32 commonSize = header.floatSamples ? kAiffFloatCommonSize : kAiffCommonSize;
    // 54 for integer samples, 80 for float; it must match the fields writeHeaderTo writes.
    return kAiffFormHeaderSize + kAiffChunkHeaderSize + commonSize + kAiffChunkHeaderSize + kAiffSoundHeaderSize;
}

bool ZuAIFFFile::holdsFrames(const HeaderInfo& header)
{
    const qint64 bytesPerFrame = qint64(header.channels) * header.bits / 8;
    // Checked before the multiplication below; the frame count must also fit its unsigned 32-bit
    // field.
    if (bytesPerFrame <= 0 || header.frames < 0 || header.frames > kAiffMaxFrames)
        return false;
    // For 16-bit stereo the limit is 536870900 frames: the largest form size less 46 header bytes,
    // divided by 4.
    return formSize(header.floatSamples, header.frames * bytesPerFrame) <= kAiffMaxFormSize;
}

bool ZuAIFFFile::canHoldFrames(qint64 frames) const
{
    HeaderInfo header = writeFormat();
    header.frames = frames;
    return holdsFrames(header);
}

bool ZuAIFFFile::writeHeader()
{
    const HeaderInfo header = writeFormat();
    const qint64 dataStart = dataStartOf(header);
    if (!headerWritable(dataStart))
        return false;
    return writeHeaderTo(*this, header) && finishHeader(dataStart, header.frames * frameSize(), true);
}

bool ZuAIFFFile::writeHeaderTo(ZuFile& file, const HeaderInfo& header)
{
    const quint32 commonSize = header.floatSamples ? kAiffFloatCommonSize : kAiffCommonSize;
    const qint64 dataSize = header.frames * (qint64(header.channels) * header.bits / 8);
    // The rate as an integer whose top bit is moved to bit 31.
    quint32 mantissa = quint32(header.rate);
    quint16 exponent = kAiffIntegerExponent;
    // 44100 has its top bit at 15, so 16 shifts bring the exponent to 16398. A rate of 0 skips the
    // loop, which would otherwise never end.
    while (mantissa && !(mantissa & kAiffTopBit)) {
        mantissa <<= 1;
        --exponent;
    }
    // Each write runs only if the ones before it succeeded, so a failure can leave a partial
    // header in the file.
    bool ok = file.reset() && file.write("FORM", 4) == 4
        && file.write(quint32(formSize(header.floatSamples, dataSize)))
        && file.write(header.floatSamples ? "AIFC" : "AIFF", 4) == 4 && file.write("COMM", 4) == 4
        && file.write(commonSize) && file.write(quint16(header.channels)) && file.write(quint32(header.frames))
        && file.write(quint16(header.bits)) && file.write(exponent) && file.write(mantissa)
        && file.write(quint32(0));
    if (header.floatSamples)
        ok = ok && file.write("fl32", 4) == 4 && file.write(kAiffFloatName, kAiffFloatNameSize) == kAiffFloatNameSize;
    // The chunk size includes the offset and block size fields, both written as 0. The pad byte
    // after odd data is not written here, though the form size already counts it.
    return ok && file.write("SSND", 4) == 4 && file.write(quint32(dataSize + kAiffSoundHeaderSize))
        && file.write(quint32(0)) && file.write(quint32(0));
}
