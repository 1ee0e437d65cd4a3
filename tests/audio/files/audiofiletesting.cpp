/*
 * Builds sound files in memory and on disk for the audio file tests. bytes() turns numbers into
 * single bytes, the le and be helpers put integers in file order on top of it, chunk() wraps a
 * body, and riffWave() or aiffForm() wraps the joined chunks into a whole image. expectHeader()
 * writes such an image to the path of a reader object, loads it and compares the answers. The
 * remaining functions make float signals, hand out channel pointers and write samples through
 * ZuWaveFile.
 */
#include "audiofiletesting.h"

#include "audio/files/zuwavefile.h"

#include <QFile>

#include <cmath>

namespace orvanta::test {

namespace {

// The exponent is the bias 16383 plus 31, which fits an integer whose bit 31 is set.
// extendedRate() lowers it by one for each left shift: 44100 is 0xAC44, takes 16 shifts and ends
// as 0xAC440000 with exponent 16398.
constexpr int kFileBytesIntegerExponent = 16414;
constexpr quint32 kFileBytesTopBit = 0x80000000u;

} // namespace

QByteArray le16(quint32 value)
{
    return bytes({int(value & 0xff), int(value >> 8 & 0xff)});
}

QByteArray le32(quint32 value)
{
    return bytes({int(value & 0xff), int(value >> 8 & 0xff), int(value >> 16 & 0xff), int(value >> 24 & 0xff)});
}

QByteArray be16(quint32 value)
{
    return bytes({int(value >> 8 & 0xff), int(value & 0xff)});
}

QByteArray be32(quint32 value)
{
    return bytes({int(value >> 24 & 0xff), int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)});
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray chunk(const char* id, const QByteArray& body, bool bigEndian, bool pad, qint64 size)
{
    // A negative size means the body's own length. The pad byte is not counted in it, so a padded
    // 3-byte body declares 3 and takes 12 bytes in the file.
    const quint32 declared = quint32(size < 0 ? body.size() : size);
    QByteArray out(id, 4);
    out += bigEndian ? be32(declared) : le32(declared);
    out += body;
    if (pad && (body.size() & 1))
        out.append('\0');
    return out;
}

QByteArray waveFormat(int tag, int channels, quint32 rate, int bits)
{
    // Bits are rounded up to whole bytes, so 12 bits in 2 channels give a frame of 4 bytes.
    const int align = channels * ((bits + 7) / 8);
    return le16(quint32(tag)) + le16(quint32(channels)) + le32(rate) + le32(rate * quint32(align))
        + le16(quint32(align)) + le16(quint32(bits));
}

QByteArray waveExtensibleFormat(int subFormat, int channels, quint32 rate, int bits)
{
    // The 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format, whose first two bytes are the tag.
    return waveFormat(0xFFFE, channels, rate, bits) + le16(22) + le16(quint32(bits)) + le32(0x3F)
        + le16(quint32(subFormat))
        + bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
}

QByteArray riffWave(const QByteArray& chunks)
{
    return QByteArray("RIFF") + le32(quint32(chunks.size() + 4)) + QByteArray("WAVE") + chunks;
}

QByteArray extendedRate(quint32 rate)
{
    quint32 mantissa = rate;
    int exponent = kFileBytesIntegerExponent;
    while (mantissa && !(mantissa & kFileBytesTopBit)) {
        mantissa <<= 1;
        --exponent;
    }
    // Zero has no top bit to shift up; it is written as ten zero bytes.
    if (!mantissa)
        exponent = 0;
    return be16(quint32(exponent)) + be32(mantissa) + be32(0);
}

QByteArray aiffCommon(int channels, quint32 frames, int bits, quint32 rate, const char* compression)
{
    QByteArray body = be16(quint32(channels)) + be32(frames) + be16(quint32(bits)) + extendedRate(rate);
    if (compression)
        body += QByteArray(compression, 4) + bytes({0, 0}); // an empty name, padded
    return body;
}

QByteArray aiffForm(const char* formType, const QByteArray& chunks)
{
    return QByteArray("FORM") + be32(quint32(chunks.size() + 4)) + QByteArray(formType, 4) + chunks;
}

QByteArray aiffSound(const QByteArray& data)
{
    return be32(0) + be32(0) + data;
}

void expectHeader(ZuAudioFile& file, const HeaderCase& c)
{
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeBytes(file.fileName(), c.file));
    EXPECT_EQ(file.load(), c.valid);
    EXPECT_EQ(file.isValid(), c.valid);
    if (!c.valid) {
        EXPECT_FALSE(file.isOpen());
        return;
    }
    EXPECT_EQ(file.channels(), c.channels);
    EXPECT_EQ(file.bitsPerSample(), c.bits);
    EXPECT_EQ(file.isFloat(), c.floatSamples);
    EXPECT_EQ(file.isBigEndian(), c.bigEndian);
    EXPECT_EQ(file.sampleRate(), c.rate);
    EXPECT_EQ(file.frameCount(), c.frames);
    EXPECT_EQ(file.dataOffset(), c.dataOffset);
    // Three frames more than the data are asked for, and the read must still report success.
    std::vector<std::vector<float>> out(static_cast<size_t>(c.channels),
                                        std::vector<float>(static_cast<size_t>(c.frames + 3)));
    auto channelPointers = pointers(out);
    EXPECT_TRUE(file.readFrames(channelPointers.data(), 0, c.frames + 3, nullptr));
}

bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::vector<float>> testSignal(int channels, int frames, float amplitude)
{
    std::vector<std::vector<float>> planar(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i)
            planar[size_t(c)][size_t(i)] = amplitude * float(std::sin(0.05 * (i + 1) * (c + 1) + c));
    }
    return planar;
}

std::vector<float*> pointers(std::vector<std::vector<float>>& planar)
{
    std::vector<float*> out;
    for (auto& channel : planar)
        out.push_back(channel.data());
    return out;
}

bool writeWave(const QString& path, std::vector<std::vector<float>> planar, double rate, int bits)
{
    ZuWaveFile wave(path, nullptr);
    wave.setChannels(int(planar.size()));
    wave.setBitsPerSample(bits);
    wave.setSampleRate(rate);
    if (!wave.createFile(path, true, false))
        return false;
    // front() on an empty vector is undefined, so no channels means no frames.
    const qint64 frames = planar.empty() ? 0 : qint64(planar.front().size());
    std::vector<float*> channels = pointers(planar);
    const bool written = wave.writeFrames(channels.data(), 0, frames);
    wave.close();
    return written;
}

} // namespace orvanta::test
