// AIFF and AIFF-C files: the header forms the writer makes, and the reader
// on good, unusual and damaged files.
#include "audio/files/zuaifffile.h"

#include "audiofiletesting.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <vector>

using namespace orvanta::test;

namespace {

// An integer because the header helpers take whole rates; comm uses it when a case names none.
constexpr quint32 kRate = 44100;

using AIFFFileTest = TemporaryFolderTest;

// Compares the written header byte by byte with one put together by hand, then loads the file with
// a second object. The FORM size counts everything after its own 8 bytes: 4 for the form type, 26
// for COMM and 16 for the SSND fields make the 46 in the plain cases, and the header is 54 bytes
// long.
TEST_F(AIFFFileTest, TheWriterMakesTheGoldenHeaders)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        double rate;
        qint64 frames;
        // Expected bytes from the start of the file up to the first sample.
        QByteArray header;
        // Whole file, including a pad byte where the sample data has an odd length.
        qint64 fileSize;
    };
    // The rate is an 80-bit extended float: exponent biased by 16383, then a mantissa whose top
    // bit is an explicit 1. 44100 lies between 2^15 and 2^16, so the exponent is 16383 + 15 =
    // 0x400E, and a shift by 31 - 15 = 16 brings its highest bit to the top. For 8000 this gives
    // 0x400B and a shift of 19.
    const QByteArray rate44100 = be16(0x400E) + be32(44100u << 16) + be32(0);
    // In the 32-bit case COMM has 44 bytes: 18 common ones, 4 for the type and a length byte with
    // 21 characters. The mono 8-bit case shows the padding rule: three sample bytes get a fourth,
    // which FORM counts (46 + 3 + 1) but the SSND size does not (3 + 8).
    const Case cases[] = {
        {"stereo 16-bit", 2, 16, 44100, 3,
         QByteArray("FORM") + be32(46 + 12) + "AIFF" + "COMM" + be32(18) + be16(2) + be32(3) + be16(16) + rate44100
             + "SSND" + be32(12 + 8) + be32(0) + be32(0),
         54 + 12},
        {"stereo 32-bit: AIFF-C fl32", 2, 32, 44100, 1,
         QByteArray("FORM") + be32(72 + 8) + "AIFC" + "COMM" + be32(44) + be16(2) + be32(1) + be16(32) + rate44100
             + "fl32" + QByteArray("\x15" "32-bit Floating Point") + "SSND" + be32(8 + 8) + be32(0) + be32(0),
         80 + 8},
        {"mono 8-bit of three frames: padded", 1, 8, 8000, 3,
         QByteArray("FORM") + be32(46 + 3 + 1) + "AIFF" + "COMM" + be32(18) + be16(1) + be32(3) + be16(8)
             + be16(0x400B) + be32(8000u << 19) + be32(0) + "SSND" + be32(3 + 8) + be32(0) + be32(0),
         54 + 4},
        {"a rate of 1 Hz", 1, 16, 1, 0,
         QByteArray("FORM") + be32(46) + "AIFF" + "COMM" + be32(18) + be16(1) + be32(0) + be16(16) + be16(16383)
             + be32(0x80000000u) + be32(0) + "SSND" + be32(8) + be32(0) + be32(0),
         54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("golden.aif");
        ZuAIFFFile aiff(file, nullptr);
        aiff.setChannels(c.channels);
        aiff.setBitsPerSample(c.bits);
        aiff.setSampleRate(c.rate);
        ASSERT_TRUE(aiff.createFile(file, true, false));
        std::vector<std::vector<float>> signal(size_t(c.channels), std::vector<float>(size_t(c.frames), 0.5f));
        auto channelPointers = pointers(signal);
        // The 1 Hz case passes zero frames, which has to succeed and leave a file of just the
        // header.
        ASSERT_TRUE(aiff.writeFrames(channelPointers.data(), 0, c.frames));
        // The bytes are compared only after close, when the sizes and the pad byte have to be in
        // place.
        aiff.close();
        const QByteArray written = readBytes(file);
        EXPECT_EQ(written.left(c.header.size()).toHex(), c.header.toHex());
        EXPECT_EQ(written.size(), c.fileSize);
        // Still answered after close, and equal to the header length: 54 for AIFF, 80 for the
        // AIFF-C case.
        EXPECT_EQ(aiff.dataOffset(), c.header.size());

        // A fresh object, so the format it reports comes from the file and not from the writer's
        // settings.
        ZuAIFFFile reader(file, nullptr);
        ASSERT_TRUE(reader.load());
        EXPECT_EQ(reader.sampleRate(), c.rate);
        EXPECT_EQ(reader.isFloat(), c.bits == 32);
        // In the padded case this must be 3; the pad byte is not a fourth frame.
        EXPECT_EQ(reader.frameCount(), c.frames);
        EXPECT_TRUE(reader.isBigEndian());
    }
}

TEST_F(AIFFFileTest, SamplesAreBigEndianAndEightBitSamplesSigned)
{
    ZuAIFFFile aiff(path("order.aif"), nullptr);
    aiff.setChannels(1);
    aiff.setBitsPerSample(16);
    ASSERT_TRUE(aiff.createFile(path("order.aif"), true, false));
    std::vector<std::vector<float>> signal = {{0.5f}};
    auto channelPointers = pointers(signal);
    ASSERT_TRUE(aiff.writeFrames(channelPointers.data(), 0, 1));
    aiff.close();
    // 0.5 is stored as 0x3FFF (16383) with the high byte first. The samples start at 54, right
    // behind the plain header.
    EXPECT_EQ(readBytes(path("order.aif")).mid(54), bytes({0x3f, 0xff}));

    ASSERT_TRUE(writeBytes(path("s8.aif"), aiffForm("AIFF", chunk("COMM", aiffCommon(1, 3, 8, kRate), true)
                                                               + chunk("SSND", aiffSound(bytes({0x80, 0x00, 0x40})),
                                                                       true))));
    ZuAIFFFile s8(path("s8.aif"), nullptr);
    ASSERT_TRUE(s8.load());
    std::vector<float> out(3);
    float* channels[] = {out.data()};
    ASSERT_TRUE(s8.readFrames(channels, 0, 3, nullptr));
    // Signed bytes divided by 128: 0x80 is -128 and gives -1, 0x40 is 64 and gives 0.5. Read as
    // unsigned, 0x80 would have been silence.
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 0.0f, 0.5f}));
}

// COMM in its plain AIFF form, 18 bytes behind an 8-byte chunk header and without a compression
// type. AIFF-C cases build theirs directly, since the reader refuses a form of that type without
// one.
QByteArray comm(int channels, quint32 frames, int bits, quint32 rate = kRate)
{
    return chunk("COMM", aiffCommon(channels, frames, bits, rate), true);
}

// The argument counts sample bytes only; the chunk header, offset and block size put another 16
// bytes in front of them.
QByteArray ssnd(int bytes)
{
    return chunk("SSND", aiffSound(QByteArray(bytes, '\x11')), true);
}

// Odd but usable files load with the values the reader settles on: 12 bits become 16, and 1000
// declared frames shrink to the 2 that 8 bytes can hold. A missing SSND is accepted when COMM
// declares no frames, and refused otherwise.
TEST_F(AIFFFileTest, TheReaderAcceptsUsableFilesAndRefusesDamagedOnes)
{
    // The compression type makes this COMM six bytes longer than the plain one, so the samples of
    // an AIFF-C case start at 60 instead of 54.
    const QByteArray commC16 = chunk("COMM", aiffCommon(2, 2, 16, kRate, "NONE"), true);
    // After the bytes, a row says whether loading succeeds, then gives channels, bits, float,
    // big-endian, frames and the offset of the first sample. Offsets are the sum of what lies in
    // front: an ANNO of three bytes takes 8 + 3 + 1 = 12, moving 54 to 66, and an SSND offset of 2
    // gives 56. Refused rows are meant to fail for one reason: seventeen channels come with 34
    // bytes, enough for a full 16-bit frame, so missing data is not the cause.
    const HeaderCase cases[] = {
        {"plain", aiffForm("AIFF", comm(2, 2, 16) + ssnd(8)), true, 2, 16, false, true, 2, 54},
        {"AIFF-C NONE", aiffForm("AIFC", commC16 + ssnd(8)), true, 2, 16, false, true, 2, 60},
        {"AIFF-C sowt is little-endian",
         aiffForm("AIFC", chunk("COMM", aiffCommon(2, 2, 16, kRate, "sowt"), true) + ssnd(8)), true, 2, 16, false,
         false, 2, 60},
        {"AIFF-C 42n1 is little-endian",
         aiffForm("AIFC", chunk("COMM", aiffCommon(1, 2, 24, kRate, "42n1"), true) + ssnd(6)), true, 1, 24, false,
         false, 2, 60},
        {"AIFF-C fl32", aiffForm("AIFC", chunk("COMM", aiffCommon(1, 2, 32, kRate, "fl32"), true) + ssnd(8)), true, 1,
         32, true, true, 2, 60},
        {"AIFF-C FL32", aiffForm("AIFC", chunk("COMM", aiffCommon(1, 2, 32, kRate, "FL32"), true) + ssnd(8)), true, 1,
         32, true, true, 2, 60},
        {"format version chunk before COMM",
         aiffForm("AIFC", chunk("FVER", be32(0xA2805140), true) + commC16 + ssnd(8)), true, 2, 16, false, true, 2,
         72},
        {"odd ANNO chunk with its pad byte", aiffForm("AIFF", chunk("ANNO", "odd", true) + comm(2, 2, 16) + ssnd(8)),
         true, 2, 16, false, true, 2, 66},
        {"unknown chunk skipped by size", aiffForm("AIFF", comm(2, 2, 16) + chunk("ID3 ", "ab12", true) + ssnd(8)),
         true, 2, 16, false, true, 2, 66},
        {"SSND before COMM", aiffForm("AIFF", ssnd(8) + comm(2, 2, 16)), true, 2, 16, false, true, 2, 28},
        {"SSND with an offset", aiffForm("AIFF", comm(1, 2, 16) + chunk("SSND", be32(2) + be32(0) + "xx" + "abcd",
                                                                          true)),
         true, 1, 16, false, true, 2, 56},
        {"stray bytes before a chunk are stepped over",
         aiffForm("AIFF", QByteArray(6, '\0') + comm(2, 2, 16) + ssnd(8)), true, 2, 16, false, true, 2, 60},
        {"12 bits in two bytes", aiffForm("AIFF", comm(1, 2, 12) + ssnd(4)), true, 1, 16, false, true, 2, 54},
        {"rate 96000", aiffForm("AIFF", comm(1, 1, 24, 96000) + ssnd(3)), true, 1, 24, false, true, 1, 54, 96000},
        {"more frames declared than stored", aiffForm("AIFF", comm(2, 1000, 16) + ssnd(8)), true, 2, 16, false, true,
         2, 54},
        {"no frames and no SSND", aiffForm("AIFF", comm(2, 0, 16)), true, 2, 16, false, true, 0, 0},
        {"empty file", QByteArray(), false},
        {"not FORM", QByteArray("RIFF") + aiffForm("AIFF", comm(2, 2, 16) + ssnd(8)).mid(4), false},
        {"unknown form type", aiffForm("AIFX", comm(2, 2, 16) + ssnd(8)), false},
        {"no COMM", aiffForm("AIFF", ssnd(8)), false},
        {"frames but no SSND", aiffForm("AIFF", comm(2, 2, 16)), false},
        {"COMM shorter than 18", aiffForm("AIFF", chunk("COMM", aiffCommon(2, 2, 16, kRate).left(17), true)
                                                      + ssnd(8)),
         false},
        {"COMM cut short", aiffForm("AIFF", comm(2, 2, 16)).left(30), false},
        {"AIFF-C without compression type", aiffForm("AIFC", comm(2, 2, 16) + ssnd(8)), false},
        {"AIFF-C ulaw", aiffForm("AIFC", chunk("COMM", aiffCommon(1, 2, 8, kRate, "ulaw"), true) + ssnd(2)), false},
        {"zero channels", aiffForm("AIFF", comm(0, 2, 16) + ssnd(8)), false},
        {"seventeen channels", aiffForm("AIFF", comm(17, 1, 16) + ssnd(34)), false},
        {"zero sample size", aiffForm("AIFF", comm(2, 2, 0) + ssnd(8)), false},
        {"rate 0", aiffForm("AIFF", comm(2, 2, 16, 0) + ssnd(8)), false},
        {"rate above 1 MHz", aiffForm("AIFF", comm(2, 2, 16, 2000000) + ssnd(8)), false},
        {"negative rate", aiffForm("AIFF", chunk("COMM", be16(1) + be32(1) + be16(16) + be16(0xC00E)
                                                             + be32(0xAC440000) + be32(0), true)
                                               + ssnd(2)),
         false},
        {"too many stray bytes", aiffForm("AIFF", QByteArray(5000, '\0') + comm(2, 2, 16) + ssnd(8)), false},
        {"COMM past the end", aiffForm("AIFF", chunk("COMM", QByteArray(), true, false, 0x7FFFFFF0)), false},
    };
    for (const HeaderCase& c : cases) {
        // A new object per row, so no format carries over from the file before.
        ZuAIFFFile aiff(path("case.aif"), nullptr);
        expectHeader(aiff, c);
    }
}

TEST_F(AIFFFileTest, SowtSamplesAreLittleEndianWhileTheHeaderStaysBigEndian)
{
    ASSERT_TRUE(writeBytes(path("sowt.aif"),
                           aiffForm("AIFC", chunk("COMM", aiffCommon(1, 2, 16, kRate, "sowt"), true)
                                                + chunk("SSND", aiffSound(bytes({0xff, 0x3f, 0x00, 0xc0})), true))));
    ZuAIFFFile aiff(path("sowt.aif"), nullptr);
    ASSERT_TRUE(aiff.load());
    std::vector<float> out(2);
    float* channels[] = {out.data()};
    ASSERT_TRUE(aiff.readFrames(channels, 0, 2, nullptr));
    // Low byte first, ff 3f is 0x3FFF (16383) and 00 c0 is 0xC000 (-16384). In big-endian order
    // they would be -193 and 192.
    EXPECT_EQ(out, (std::vector<float>{16383.0f / 32768.0f, -0.5f}));
}

// Loading the old file leaves its format in the object. The test resets channels and bits, but
// makes no call for byte order or form type, so createFile itself has to return to big-endian
// AIFF.
TEST_F(AIFFFileTest, AReplacedFileTakesTheWritersFormatNotTheOldOne)
{
    ASSERT_TRUE(writeBytes(path("replace.aif"), aiffForm("AIFC", chunk("COMM", aiffCommon(4, 1, 32, kRate, "sowt"),
                                                                         true)
                                                                       + ssnd(16))));
    ZuAIFFFile aiff(path("replace.aif"), nullptr);
    ASSERT_TRUE(aiff.load()); // little-endian 32-bit, four channels
    aiff.close();
    aiff.setChannels(1);
    aiff.setBitsPerSample(16);
    ASSERT_TRUE(aiff.createFile(path("replace.aif"), true, false));
    EXPECT_EQ(aiff.channels(), 1);
    std::vector<std::vector<float>> signal = {{0.5f}};
    auto channelPointers = pointers(signal);
    ASSERT_TRUE(aiff.writeFrames(channelPointers.data(), 0, 1));
    aiff.close();
    // Bytes 8 to 11 hold the form type, which was AIFC in the old file.
    EXPECT_EQ(readBytes(path("replace.aif")).mid(8, 4), QByteArray("AIFF"));
    // Exactly two bytes may follow the header. The old file had 76 bytes and the new one has 56,
    // so a leftover tail would show here, as would samples still in the old byte order.
    EXPECT_EQ(readBytes(path("replace.aif")).mid(54), bytes({0x3f, 0xff}));
}

} // namespace
