// WAV files: the header forms the writer makes, and the reader on good,
// unusual and damaged files.
#include "audio/files/zuwavefile.h"

#include "audiofiletesting.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <vector>

using namespace orvanta::test;

namespace {

constexpr quint32 kRate = 44100;

using WaveFileTest = TemporaryFolderTest;

// The sub-format is the last 16 bytes of the 40-byte extensible format body. Its first two bytes
// hold the format tag, so the extensible float header below is made from le16(3) and the GUID from
// byte 2 on.
QByteArray pcmGuid()
{
    return waveExtensibleFormat(1, 6, kRate, 24).right(16);
}

TEST_F(WaveFileTest, TheWriterMakesTheGoldenHeaders)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        qint64 frames;
        QByteArray header; // everything before the sample data
        qint64 fileSize;
    };
    // The RIFF size leaves out its own 8-byte header: it is 36 plus the data with the 16-byte
    // format body, and 60 plus the data with the 40-byte extensible one. It counts the pad byte,
    // while the data size does not: one mono 24-bit frame is 3 bytes, so the data size is 3, the
    // RIFF size 36 + 3 + 1 = 40 and the file 48 bytes.
    const Case cases[] = {
        {"one second of stereo 16-bit: no pad", 2, 16, 44100,
         QByteArray("RIFF") + le32(176400 + 36) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(2) + le32(kRate)
             + le32(kRate * 4) + le16(4) + le16(16) + "data" + le32(176400),
         44 + 176400},
        {"one frame of mono 24-bit: a pad byte after the data", 1, 24, 1,
         QByteArray("RIFF") + le32(40) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(kRate)
             + le32(kRate * 3) + le16(3) + le16(24) + "data" + le32(3),
         48},
        {"six channels of 24-bit: extensible PCM", 6, 24, 2,
         QByteArray("RIFF") + le32(60 + 36) + "WAVE" + "fmt " + le32(40) + le16(0xFFFE) + le16(6) + le32(kRate)
             + le32(kRate * 18) + le16(18) + le16(24) + le16(22) + le16(24) + le32(0x3F) + pcmGuid() + "data"
             + le32(36),
         68 + 36},
        {"stereo 32-bit: float", 2, 32, 3,
         QByteArray("RIFF") + le32(24 + 36) + "WAVE" + "fmt " + le32(16) + le16(3) + le16(2) + le32(kRate)
             + le32(kRate * 8) + le16(8) + le16(32) + "data" + le32(24),
         44 + 24},
        {"three channels of 32-bit: extensible float", 3, 32, 1,
         QByteArray("RIFF") + le32(12 + 60) + "WAVE" + "fmt " + le32(40) + le16(0xFFFE) + le16(3) + le32(kRate)
             + le32(kRate * 12) + le16(12) + le16(32) + le16(22) + le16(32) + le32(0x3F) + le16(3)
             + pcmGuid().mid(2) + "data" + le32(12),
         68 + 12},
        {"mono 8-bit of three frames: unsigned and padded", 1, 8, 3,
         QByteArray("RIFF") + le32(40) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(kRate)
             + le32(kRate) + le16(1) + le16(8) + "data" + le32(3),
         48},
    };
    // Every case writes to the same path, and the first file is by far the longest, so the size
    // check also shows that createFile leaves nothing of an earlier file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("golden.wav");
        ZuWaveFile wave(file, nullptr);
        wave.setChannels(c.channels);
        wave.setBitsPerSample(c.bits);
        wave.setSampleRate(kRate);
        ASSERT_TRUE(wave.createFile(file, true, false));
        std::vector<std::vector<float>> silence(size_t(c.channels), std::vector<float>(size_t(c.frames)));
        auto channelPointers = pointers(silence);
        ASSERT_TRUE(wave.writeFrames(channelPointers.data(), 0, c.frames));
        // The bytes are read only after close, because the sizes and the pad byte depend on how
        // many frames were written.
        wave.close();
        const QByteArray written = readBytes(file);
        EXPECT_EQ(written.left(c.header.size()).toHex(), c.header.toHex());
        EXPECT_EQ(written.size(), c.fileSize);
        EXPECT_EQ(wave.dataOffset(), c.header.size());
        if (c.bits == 8) {
            EXPECT_EQ(written.mid(c.header.size(), 3), QByteArray(3, '\x80')); // unsigned silence
        }
        // Only a file with a pad byte is longer than its header and samples together: 44 + 1 * 1 *
        // 24 / 8 is 47 against 48. In the 8-bit case the samples are 0x80, so a zero in the last
        // place can't be a sample.
        if (c.fileSize > c.header.size() + c.frames * c.channels * c.bits / 8) {
            EXPECT_EQ(written.right(1), QByteArray(1, '\0'));
        }
    }
}

// With the RIFF header of 12 bytes and the format chunk of 24, the extra chunk starts at byte 36.
// It takes 8 + 3 + 1 = 12 bytes, which puts the data chunk at 48.
TEST_F(WaveFileTest, ExtraChunksFollowTheFormatChunkPaddedToEvenSizes)
{
    ZuWaveFile wave(path("extra.wav"), nullptr);
    wave.setChannels(1);
    // The id is stored low byte first, so 0x61 comes out as the leading "a".
    ASSERT_TRUE(wave.addChunk(0x20676e61, "odd", 3, false)); // "ang "
    ASSERT_TRUE(wave.createFile(path("extra.wav"), true, false));
    wave.close();
    const QByteArray written = readBytes(path("extra.wav"));
    EXPECT_EQ(written.mid(36, 12), QByteArray("ang ") + le32(3) + "odd" + QByteArray(1, '\0'));
    // No frame was written, yet the file still has a data chunk, with size 0. The file is 56 bytes
    // long, so the RIFF size is 48.
    EXPECT_EQ(written.mid(48, 8), QByteArray("data") + le32(0));
    EXPECT_EQ(written.mid(4, 4), le32(quint32(written.size() - 8)));
}

QByteArray fmt16(int channels = 2)
{
    return chunk("fmt ", waveFormat(1, channels, kRate, 16), false);
}

QByteArray data(int bytes)
{
    QByteArray body(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        body[i] = char(i * 13);
    return chunk("data", body, false);
}

// A refused case has to fail for the reason in its name. The 68 bytes for seventeen channels are
// two whole frames, so only the channel count is wrong. The unknown sub-format keeps the first 6
// GUID bytes, tag 1 included, so the reader has to check the rest as well.
TEST_F(WaveFileTest, TheReaderAcceptsUsableFilesAndRefusesDamagedOnes)
{
    const QByteArray oddJunk = chunk("junk", "abc", false);
    // After the accepted flag come channels and bits, and at the end the frame count and the data
    // offset; refused cases leave these out. Frames round down: 7 bytes at 4 a frame give 1, and a
    // declared size past the end counts just the 10 bytes present, giving 2. A chunk ahead of the
    // data moves the offset by its padded length, so the 3-byte junk chunk shifts 44 to 56.
    // Samples of 12 bits are reported as 16, the width they take up.
    const HeaderCase cases[] = {
        {"plain", riffWave(fmt16() + data(16)), true, 2, 16, false, false, 4, 44},
        {"even chunk between fmt and data", riffWave(fmt16() + chunk("LIST", "ab", false) + data(8)), true, 2, 16,
         false, false, 2, 54},
        {"odd chunk with its pad byte", riffWave(fmt16() + oddJunk + data(8)), true, 2, 16, false, false, 2, 56},
        {"data before fmt", riffWave(data(8) + fmt16()), true, 2, 16, false, false, 2, 20},
        {"odd data then the old writer's Fake chunk",
         riffWave(chunk("fmt ", waveFormat(1, 1, kRate, 8), false) + chunk("data", "xyz", false, false)
                  + chunk("Fake", QByteArray(1, '\0'), false, false) + chunk("smpl", "ab", false)),
         true, 1, 8, false, false, 3, 44},
        {"float", riffWave(chunk("fmt ", waveFormat(3, 1, kRate, 32), false) + data(8)), true, 1, 32, true, false, 2, 44},
        {"extensible float", riffWave(chunk("fmt ", waveExtensibleFormat(3, 1, kRate, 32), false) + data(8)), true,
         1, 32, true, false, 2, 68},
        {"extensible 24-bit", riffWave(chunk("fmt ", waveExtensibleFormat(1, 2, kRate, 24), false) + data(12)),
         true, 2, 24, false, false, 2, 68},
        {"format chunk with an extension size", riffWave(chunk("fmt ", waveFormat(1, 1, kRate, 16) + le16(0), false)
                                                          + data(4)),
         true, 1, 16, false, false, 2, 46},
        {"12 bits in two bytes", riffWave(chunk("fmt ", waveFormat(1, 1, kRate, 12), false) + data(4)), true, 1, 16,
         false, false, 2, 44},
        {"zero data size", riffWave(fmt16() + data(0)), true, 2, 16, false, false, 0, 44},
        {"data size past the end holds what is there",
         riffWave(fmt16() + chunk("data", QByteArray(10, '\1'), false, false, 0xFFFFFFFFLL)), true, 2, 16, false, false, 2,
         44},
        {"a partial frame at the end", riffWave(fmt16() + data(7)), true, 2, 16, false, false, 1, 44},
        {"empty file", QByteArray(), false},
        {"truncated RIFF header", QByteArray("RIFF") + le32(4), false},
        {"RIFX", QByteArray("RIFX") + riffWave(fmt16() + data(4)).mid(4), false},
        {"form type not WAVE", QByteArray("RIFF") + le32(4) + "AVI " + fmt16() + data(4), false},
        {"no format chunk", riffWave(data(4)), false},
        {"no data chunk", riffWave(fmt16()), false},
        {"format chunk cut short", riffWave(fmt16()).left(30), false},
        {"format size 0", riffWave(chunk("fmt ", QByteArray(), false) + data(4)), false},
        {"format size past the end", riffWave(chunk("fmt ", waveFormat(1, 2, kRate, 16), false, false, 1000)), false},
        {"unknown chunk past the end before the data",
         riffWave(fmt16() + chunk("junk", "ab", false, false, 0x7FFFFFFF) + data(4)), false},
        {"zero channels", riffWave(chunk("fmt ", waveFormat(1, 0, kRate, 16), false) + data(4)), false},
        {"seventeen channels", riffWave(chunk("fmt ", waveFormat(1, 17, kRate, 16), false) + data(68)), false},
        {"zero bits", riffWave(chunk("fmt ", waveFormat(1, 2, kRate, 0), false) + data(4)), false},
        {"block align 0",
         riffWave(chunk("fmt ", le16(1) + le16(2) + le32(kRate) + le32(kRate * 4) + le16(0) + le16(16), false)
                  + data(4)),
         false},
        {"block align unlike the frame",
         riffWave(chunk("fmt ", le16(1) + le16(2) + le32(kRate) + le32(kRate * 4) + le16(6) + le16(16), false)
                  + data(12)),
         false},
        {"rate 0", riffWave(chunk("fmt ", waveFormat(1, 2, 0, 16), false) + data(4)), false},
        {"rate above 1 MHz", riffWave(chunk("fmt ", waveFormat(1, 2, 1000001, 16), false) + data(4)), false},
        {"compressed tag", riffWave(chunk("fmt ", waveFormat(2, 2, kRate, 4), false) + data(4)), false},
        {"64-bit float", riffWave(chunk("fmt ", waveFormat(3, 1, kRate, 64), false) + data(8)), false},
        {"extensible format too short",
         riffWave(chunk("fmt ", waveExtensibleFormat(1, 2, kRate, 16).left(18), false) + data(4)), false},
        {"extensible with an unknown sub-format",
         riffWave(chunk("fmt ", waveExtensibleFormat(1, 2, kRate, 16).left(30) + QByteArray(10, '\x55'), false)
                  + data(4)),
         false},
        {"second format chunk", riffWave(fmt16() + fmt16() + data(4)), false},
        {"huge chunk sizes everywhere",
         QByteArray("RIFF") + le32(0xFFFFFFFF) + "WAVE" + chunk("fmt ", waveFormat(1, 2, kRate, 16), false, false,
                                                                 0xFFFFFFFF),
         false},
    };
    // An object keeps the first header it parsed, as the last test here shows, so each case needs
    // a new one even though the path stays the same.
    for (const HeaderCase& c : cases) {
        ZuWaveFile wave(path("case.wav"), nullptr);
        expectHeader(wave, c);
    }
}

// A byte b becomes (b - 128) / 128: 0x00 gives -1, 0x40 gives -64 / 128 = -0.5, and 0xff stops
// just short of 1. These values are exact in a float, so they are compared without a tolerance.
TEST_F(WaveFileTest, EightBitSamplesAreUnsigned)
{
    ASSERT_TRUE(writeBytes(path("u8.wav"), riffWave(chunk("fmt ", waveFormat(1, 1, kRate, 8), false)
                                                    + chunk("data", bytes({0x00, 0x80, 0xff, 0x40}), false))));
    ZuWaveFile wave(path("u8.wav"), nullptr);
    ASSERT_TRUE(wave.load());
    std::vector<float> out(4);
    float* channels[] = {out.data()};
    ASSERT_TRUE(wave.readFrames(channels, 0, 4, nullptr));
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}));
}

// Loading again after close must use the header already held. The rewritten file differs from the
// first in its format chunk alone, mono for stereo, so a second parse would show as one channel.
TEST_F(WaveFileTest, AHeaderIsParsedOnce)
{
    ASSERT_TRUE(writeBytes(path("once.wav"), riffWave(fmt16() + data(8))));
    ZuWaveFile wave(path("once.wav"), nullptr);
    ASSERT_TRUE(wave.load());
    wave.close();
    ASSERT_TRUE(writeBytes(path("once.wav"), riffWave(fmt16(1) + data(8))));
    ASSERT_TRUE(wave.load());
    EXPECT_EQ(wave.channels(), 2);
}

} // namespace
