// Block decoders and encoders: choice by suffix, stream formats, round trips
// through both containers, headers of what was written and refused input.
#include "audio/files/zuaiffdecoder.h"
#include "audio/files/zuaiffencoder.h"
#include "audio/files/zuaudiodecoder.h"
#include "audio/files/zuaudioencoder.h"
#include "audio/files/zuaudioformat.h"
#include "audio/files/zuwavedecoder.h"
#include "audio/files/zuwaveencoder.h"
#include "audio/files/zuwavefile.h"
#include "audiofiletesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orvanta::test;

namespace {

// The largest number of frames that one write() or read() may handle; the factories are given it
// with the file name.
constexpr int kBlock = 256;

ZuAudioFormat streamFormat(int code, int channels, double rate, qint64 frames = 0)
{
    // The two setters also fill in the derived frameBytes and bitRate, so channels has its value
    // before they run. Zero frames stands for a length not known at the start.
    ZuAudioFormat format;
    format.channels = channels;
    format.frames = frames;
    format.setSampleFormat(code);
    format.setSampleRate(rate);
    return format;
}

// Quantisation step of a code, for comparing decoded samples.
float tolerance(int code)
{
    // Two steps of the code are allowed: 1 / 16384 is 2 / 32768 and 1 / 4194304 is 2 / 8388608.
    // The remaining codes are held to a small multiple of float precision at full scale.
    switch (code) {
    case ZuAudioFile::kSample16: return 1.0f / 16384.0f;
    case ZuAudioFile::kSample24: return 1.0f / 4194304.0f;
    default: return 1e-6f;
    }
}

class CodecTest : public TemporaryFolderTest
{
protected:
    // Encodes the signal in blocks of at most kBlock frames and closes.
    void encode(const QString& file, const ZuAudioFormat& format, std::vector<std::vector<float>> signal)
    {
        // The signal comes in by value because write() limits samples in the buffer it is given.
        // Nothing closes the encoder by hand: it goes out of scope at the end of this function, so
        // the file is finished when encode() returns and can be read back at once.
        std::unique_ptr<ZuAudioEncoder> encoder(ZuAudioEncoder::create(file, format, kBlock));
        ASSERT_TRUE(encoder);
        encoder->begin();
        ASSERT_TRUE(encoder->isOk());
        const qint64 frames = qint64(signal[0].size());
        auto cursors = pointers(signal);
        for (qint64 done = 0; done < frames;) {
            // The remaining frames are all offered and the encoder takes at most a block: 785
            // frames go out as 256, 256, 256 and 17. A write of zero would keep the loop turning,
            // so it ends the function.
            const unsigned written = encoder->write(cursors.data(), unsigned(frames - done));
            ASSERT_GT(written, 0u);
            ASSERT_LE(written, unsigned(kBlock));
            for (float*& p : cursors)
                p += written;
            done += written;
        }
        EXPECT_EQ(encoder->framesWritten(), frames);
    }

    // Decodes the whole file in calls of the given size.
    std::vector<std::vector<float>> decode(const QString& file, unsigned callFrames)
    {
        std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(file, kBlock));
        const ZuAudioFormat* format = decoder ? decoder->open() : nullptr;
        // No decoder for the name or an open() that fails gives an empty result, which callers
        // tell by its channel count.
        if (!format)
            return {};
        // The buffers hold exactly the frames the header announces, so a decoder that ran past
        // them would write outside.
        std::vector<std::vector<float>> out(size_t(format->channels), std::vector<float>(size_t(format->frames)));
        auto cursors = pointers(out);
        decoder->seekFrame(0);
        qint64 done = 0;
        // read() advances its own position and returns zero at the end; only the pointers are
        // moved here.
        while (unsigned got = decoder->read(cursors.data(), callFrames)) {
            EXPECT_LE(got, callFrames == 0 ? unsigned(kBlock) : callFrames);
            for (float*& p : cursors)
                p += got;
            done += got;
        }
        EXPECT_EQ(done, format->frames);
        return out;
    }
};

TEST_F(CodecTest, FactoriesChooseBySuffixAndRefuseFormatsTheFilesCannotHold)
{
    // The suffix is compared without regard to case. A bare "wav" has no dot and so no suffix, and
    // "aiff" is not among those taken.
    const struct
    {
        const char* name;
        int fileType; // -1: none
    } cases[] = {
        {"a.wav", ZuAudioFormat::kWave}, {"a.WAV", ZuAudioFormat::kWave}, {"a.aif", ZuAudioFormat::kAIFF},
        {"a.AIF", ZuAudioFormat::kAIFF}, {"a.aiff", -1}, {"a.mp3", -1}, {"a.ogg", -1}, {"wav", -1},
    };
    const ZuAudioFormat format = streamFormat(ZuAudioFile::kSample16, 2, 44100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoder is created although nothing has been encoded at this path: the factory goes
        // by the name.
        std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(path(c.name), kBlock));
        std::unique_ptr<ZuAudioEncoder> encoder(ZuAudioEncoder::create(path(c.name), format, kBlock));
        EXPECT_EQ(encoder ? encoder->fileType() : -1, c.fileType);
        EXPECT_EQ(decoder != nullptr, c.fileType != -1);
        if (c.fileType == ZuAudioFormat::kAIFF) {
            EXPECT_TRUE(dynamic_cast<ZuAIFFDecoder*>(decoder.get()));
        }
    }

    const struct
    {
        const char* name;
        int code;
        int channels;
        double rate;
    } refused[] = {
        {"8-bit", ZuAudioFile::kSample8, 2, 44100},
        {"no code", ZuAudioFile::kSampleNone, 2, 44100},
        {"unknown code", ZuAudioFile::kSampleCodeCount, 2, 44100},
        {"no channels", ZuAudioFile::kSample16, 0, 44100},
        {"too many channels", ZuAudioFile::kSample16, ZuAudioFile::kMaxChannels + 1, 44100},
        {"no rate", ZuAudioFile::kSample16, 2, 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ZuAudioFormat bad = streamFormat(ZuAudioFile::kSample16, c.channels, c.rate);
        // The code is put in directly, past setSampleFormat(), so the factory itself has to refuse
        // it and cannot lean on the setter.
        bad.sampleFormat = c.code;
        std::unique_ptr<ZuAudioEncoder> encoder(ZuAudioEncoder::create(path(QStringLiteral("x.wav")), bad, kBlock));
        EXPECT_FALSE(encoder);
    }
}

TEST(AudioFormatTest, FrameSizeAndBitRateFollowCodeRateAndContainer)
{
    const ZuAudioFormat fresh;
    EXPECT_EQ(fresh.container, -1);
    EXPECT_EQ(fresh.sampleFormat, -1);
    EXPECT_EQ(fresh.frames, 0);
    EXPECT_EQ(fresh.channels, 0);

    // frameBytes is the sample size times the channels. bitRate is in thousands of bits per
    // second, cut to a whole number: 44100 * 4 * 8 = 1411200 gives 1411.
    const struct
    {
        int code;
        int channels;
        double rate;
        int frameBytes;
        int bitRate;
    } cases[] = {
        {ZuAudioFile::kSample16, 2, 44100, 4, 1411},
        {ZuAudioFile::kSample24, 1, 48000, 3, 1152},
        {ZuAudioFile::kSample32, 6, 96000, 24, 18432},
        {ZuAudioFile::kSampleFloat, 2, 44100, 8, 2822},
        {ZuAudioFile::kSampleNone, 2, 44100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const ZuAudioFormat format = streamFormat(c.code, c.channels, c.rate);
        EXPECT_EQ(format.frameBytes, c.frameBytes);
        EXPECT_EQ(format.bitRate, c.bitRate);
    }
    ZuAudioFormat given = streamFormat(ZuAudioFile::kSample16, 2, 44100);
    // With this container the bit rate is a given number, not derived: 48000 * 4 * 8 would have
    // made it 1536.
    given.container = ZuAudioFormat::kGivenBitRate;
    given.bitRate = 128;
    given.setSampleRate(48000);
    EXPECT_EQ(given.bitRate, 128);
}

TEST_F(CodecTest, EncodedFilesDecodeBackInBothContainers)
{
    const char* suffixes[] = {"wav", "aif"};
    const int codes[] = {ZuAudioFile::kSample16, ZuAudioFile::kSample24, ZuAudioFile::kSample32,
                         ZuAudioFile::kSampleFloat};
    const int channelCounts[] = {1, 2, 6};
    // Not a multiple of the block: the last write is short.
    constexpr int kFrames = 3 * kBlock + 17;
    for (const char* suffix : suffixes) {
        for (int code : codes) {
            for (int channels : channelCounts) {
                SCOPED_TRACE(QStringLiteral("%1 code %2, %3 channels").arg(suffix).arg(code).arg(channels).toStdString());
                const QString file = path(QStringLiteral("rt%1_%2.%3").arg(code).arg(channels).arg(suffix));
                // Within full scale, so nothing is limited on the way.
                const auto signal = testSignal(channels, kFrames, 0.9f);
                encode(file, streamFormat(code, channels, 44100), signal);
                // Calls of 100 frames do not line up with blocks of 256, so the reader crosses the
                // places where the writer's blocks met; the last call returns 85.
                const auto decoded = decode(file, 100);
                // The sample loops index by channel, so a failed decode, which gives an empty
                // vector, has to stop here.
                ASSERT_EQ(decoded.size(), size_t(channels));
                for (int c = 0; c < channels; ++c) {
                    for (int i = 0; i < kFrames; ++i)
                        ASSERT_NEAR(decoded[size_t(c)][size_t(i)], signal[size_t(c)][size_t(i)], tolerance(code))
                            << "channel " << c << " frame " << i;
                }
                // The audio file classes read what the encoder wrote.
                ZuAudioFile* reader = ZuAudioFile::create(file, nullptr);
                AudioFilePtr held(reader);
                ASSERT_TRUE(reader->load());
                EXPECT_EQ(reader->frameCount(), kFrames);
                EXPECT_EQ(reader->channels(), channels);
                EXPECT_EQ(reader->isFloat(), code == ZuAudioFile::kSampleFloat);
            }
        }
    }
}

TEST_F(CodecTest, WaveHeaderFormDependsOnChannelCount)
{
    // Two channels get the plain 16-byte format with tag 1, six the extensible one of 40 bytes
    // with tag 0xFFFE. A mask of zero is not written as zero there: the file then carries 1.
    const struct
    {
        int channels;
        quint32 mask;
        quint16 tag;
        quint32 formatSize;
        quint32 writtenMask; // 0: no extension
    } cases[] = {
        {2, 0, 1, 16, 0},
        {6, 0, 0xFFFE, 40, 1},
        {6, 0x3F, 0xFFFE, 40, 0x3F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const QString file = path(QStringLiteral("h%1_%2.wav").arg(c.channels).arg(c.mask));
        ZuAudioFormat format = streamFormat(ZuAudioFile::kSample16, c.channels, 48000);
        format.channelMask = c.mask;
        encode(file, format, testSignal(c.channels, 10, 0.5f));
        const QByteArray bytes = readBytes(file);
        ASSERT_GE(bytes.size(), 44);
        // The offsets follow from the layout: 12 bytes of RIFF head, then the chunk's id at 12,
        // its size at 16 and the tag at 20. The extension starts at 36 with its length, 22, and
        // the mask lies at 40, behind two bytes of valid bits.
        EXPECT_EQ(bytes.mid(16, 4), le32(c.formatSize));
        EXPECT_EQ(bytes.mid(20, 2), le16(c.tag));
        if (c.writtenMask) {
            EXPECT_EQ(bytes.mid(36, 2), le16(22));
            EXPECT_EQ(bytes.mid(40, 4), le32(c.writtenMask));
        }
        std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(file, kBlock));
        ASSERT_TRUE(decoder->open());
        EXPECT_EQ(decoder->format()->channelMask, c.writtenMask);
    }
}

TEST_F(CodecTest, FinalHeaderCountsTheFramesWritten)
{
    const struct
    {
        const char* name;
        qint64 announced;
        int written;
        int code;
        int channels;
    } cases[] = {
        {"unknown at the start", 0, 300, ZuAudioFile::kSample16, 2},
        {"fewer than announced", 1000, 300, ZuAudioFile::kSample16, 2},
        {"more than announced", 100, 300, ZuAudioFile::kSampleFloat, 1},
        // 9 bytes of data: the pad byte follows.
        {"odd data", 0, 3, ZuAudioFile::kSample24, 1},
    };
    for (const char* suffix : {"wav", "aif"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(suffix, c.name).toStdString());
            // The first and the last case share the name count_0, so the last one writes over a
            // longer file; the exact size below would show bytes left from it.
            const QString file = path(QStringLiteral("count_%1.%2").arg(c.announced).arg(suffix));
            encode(file, streamFormat(c.code, c.channels, 44100, c.announced), testSignal(c.channels, c.written, 0.5f));
            std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(file, kBlock));
            const ZuAudioFormat* format = decoder->open();
            ASSERT_TRUE(format);
            EXPECT_EQ(format->frames, c.written);
            // Three mono frames of 24 bits make 9 bytes; dataSize & 1 adds the pad byte and the
            // file ends 10 bytes behind dataStart. The check also means that nothing follows the
            // data.
            const qint64 dataSize = qint64(c.written) * format->frameBytes;
            EXPECT_EQ(QFileInfo(file).size(), format->dataStart + dataSize + (dataSize & 1));
        }
    }
}

TEST_F(CodecTest, DecoderReadsAreCutToBlockAndDataAndSeeksStayInside)
{
    constexpr int kFrames = 600;
    const QString file = path(QStringLiteral("cut.wav"));
    encode(file, streamFormat(ZuAudioFile::kSample16, 2, 44100), testSignal(2, kFrames, 0.5f));
    ZuWaveDecoder decoder(file, kBlock);
    ASSERT_TRUE(decoder.open());
    std::vector<std::vector<float>> out(2, std::vector<float>(size_t(kBlock)));
    auto cursors = pointers(out);
    // Seeks are held between 0 and the 600 frames: 650 lands on 600 and -5 on 0. From 500 a
    // request for 200 gets the 100 that are left.
    const struct
    {
        qint64 seek;
        qint64 reached;
        unsigned ask;
        unsigned got;
    } cases[] = {
        {0, 0, 0, kBlock},            // 0 asks for a block
        {0, 0, 1000, kBlock},         // never more than a block
        {500, 500, 200, 100},         // never past the data
        {kFrames, kFrames, 10, 0},    // at the end
        {kFrames + 50, kFrames, 10, 0},
        {-5, 0, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seek);
        EXPECT_EQ(decoder.seekFrame(c.seek), c.reached);
        EXPECT_EQ(decoder.read(cursors.data(), c.ask), c.got);
        EXPECT_EQ(decoder.currentFrame(), c.reached + c.got);
    }
    // Progress is the file position over the file's size.
    decoder.seekFrame(kFrames / 2);
    // Frame 300 lies 300 * 4 = 1200 bytes into the data, four bytes being a stereo frame of 16
    // bits.
    EXPECT_DOUBLE_EQ(decoder.progress(), double(decoder.format()->dataStart + kFrames / 2 * 4) / QFileInfo(file).size());

    const QString aiff = path(QStringLiteral("cut.aif"));
    encode(aiff, streamFormat(ZuAudioFile::kSample16, 2, 44100), testSignal(2, 10, 0.5f));
    ZuAIFFDecoder aiffDecoder(aiff, kBlock);
    ASSERT_TRUE(aiffDecoder.open());
    EXPECT_DOUBLE_EQ(aiffDecoder.progress(), 1.0);
}

TEST_F(CodecTest, DecodersReadEightBitFilesAndRefuseWhatTheyCannotRead)
{
    // WAV holds 8-bit samples unsigned around 0x80 and AIFF signed around zero, so the two byte
    // runs stand for the same values: 0, 127 / 128 and -1. The AIFF with the short COMM keeps 10
    // of its 18 bytes.
    const struct
    {
        const char* name;
        QByteArray file;
        bool opens;
    } cases[] = {
        {"8-bit WAV, unsigned", riffWave(chunk("fmt ", waveFormat(1, 1, 8000, 8), false)
                                         + chunk("data", bytes({0x80, 0xFF, 0x00}), false)),
         true},
        {"8-bit AIFF, signed", aiffForm("AIFF", chunk("COMM", aiffCommon(1, 3, 8, 8000), true)
                                                    + chunk("SSND", aiffSound(bytes({0x00, 0x7F, 0x80})), true)),
         true},
        {"empty", QByteArray(), false},
        {"WAV without data", riffWave(chunk("fmt ", waveFormat(1, 2, 44100, 16), false)), false},
        {"WAV 12-bit float", riffWave(chunk("fmt ", waveFormat(3, 2, 44100, 12), false) + chunk("data", {}, false)),
         false},
        {"AIFF short COMM", aiffForm("AIFF", chunk("COMM", aiffCommon(1, 3, 16, 8000).left(10), true)), false},
        {"AIFF compressed", aiffForm("AIFC", chunk("COMM", aiffCommon(1, 3, 16, 8000, "ima4"), true)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The suffix has to match the container, since the factory chooses the decoder by it.
        const QString file = path(QStringLiteral("in.") + (c.file.startsWith("FORM") ? "aif" : "wav"));
        ASSERT_TRUE(writeBytes(file, c.file));
        std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(file, kBlock));
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->open() != nullptr, c.opens);
        if (!c.opens) {
            // read() and seekFrame() may be called after a failed open() and answer zero.
            float sample = 0.0f;
            float* channel = &sample;
            EXPECT_EQ(decoder->read(&channel, 1), 0u);
            EXPECT_EQ(decoder->seekFrame(0), 0);
            continue;
        }
        EXPECT_EQ(decoder->format()->sampleFormat, ZuAudioFile::kSample8);
        float samples[3] = {};
        float* channel = samples;
        ASSERT_EQ(decoder->read(&channel, 3), 3u);
        EXPECT_FLOAT_EQ(samples[0], 0.0f);
        EXPECT_FLOAT_EQ(samples[1], 127.0f / 128.0f);
        EXPECT_FLOAT_EQ(samples[2], -1.0f);
    }
}

TEST_F(CodecTest, EncoderLimitsSamplesAndCannotWriteWithoutBegin)
{
    const QString file = path(QStringLiteral("limit.wav"));
    std::unique_ptr<ZuAudioEncoder> encoder(
        ZuAudioEncoder::create(file, streamFormat(ZuAudioFile::kSampleFloat, 1, 44100), kBlock));
    float samples[3] = {1.5f, -2.0f, 0.25f};
    float* channel = samples;
    // Before begin() nothing is taken; the same three samples are accepted right after it.
    EXPECT_EQ(encoder->write(&channel, 3), 0u);
    encoder->begin();
    ASSERT_EQ(encoder->write(&channel, 3), 3u);
    // The limiting happens in the caller's buffer, even for a float file that could hold the
    // larger values.
    EXPECT_FLOAT_EQ(samples[0], 1.0f);
    EXPECT_FLOAT_EQ(samples[1], -1.0f);
    EXPECT_FLOAT_EQ(samples[2], 0.25f);

    // A folder that does not exist: the encoder reports it.
    std::unique_ptr<ZuAudioEncoder> lost(ZuAudioEncoder::create(
        path(QStringLiteral("missing/x.wav")), streamFormat(ZuAudioFile::kSample16, 1, 44100), kBlock));
    lost->begin();
    // A failure in begin() shows through isOk(), and write() then takes no frames.
    EXPECT_FALSE(lost->isOk());
    EXPECT_EQ(lost->write(&channel, 1), 0u);
}

} // namespace
