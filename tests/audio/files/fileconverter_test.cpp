// File converter: file-to-file conversion at the audio system's rate, the
// caller-fed export path, and sources or targets it refuses.
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiofileconverter.h"
#include "audio/files/zuwavefile.h"
#include "audiofiletesting.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

using namespace orvanta::test;

namespace {

// Gives each test a temporary folder and its own audio system, whose sample rate sets the rate of
// file-to-file conversions. The helpers write and read through the audio file classes, so the
// tests compare samples rather than file bytes.
class FileConverterTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        m_audio = new ZuAudioSys(nullptr);
    }
    // Released, not deleted. The converters that use it are local to the test bodies, so they are
    // gone by now.
    void TearDown() override { m_audio->release(); }

    // A float file of the signal, so that its samples are exact.
    void writeSource(const QString& file, double rate, const std::vector<std::vector<float>>& signal)
    {
        // Channels, bits and rate are set before createFile, and frames are written after it. The
        // signal needs at least one channel, since its first one gives the frame count.
        AudioFilePtr out(ZuAudioFile::create(file, nullptr));
        out->setChannels(int(signal.size()));
        out->setBitsPerSample(32);
        out->setSampleRate(rate);
        // A failed assertion leaves only this helper, not the calling test, which then goes on and
        // fails at its own checks.
        ASSERT_TRUE(out->createFile(file, true, false));
        // The signal is const, so a copy supplies the writable samples that the pointers refer to.
        auto copy = signal;
        auto p = pointers(copy);
        ASSERT_TRUE(out->writeFrames(p.data(), 0, qint64(signal[0].size())));
        // The converters open this file by its path, so it has to be finished before they start.
        out->close();
    }

    // The frames of a file as the audio file classes read them.
    std::vector<std::vector<float>> readAll(const QString& file, double* rate = nullptr)
    {
        // A file that can't be recognised or loaded gives an empty result, which the callers
        // notice when they compare it or check its channel count.
        AudioFilePtr in(ZuAudioFile::create(file, nullptr));
        if (!in || !in->load())
            return {};
        // Sized in full before the pointers are taken, because readFrames writes straight into
        // these vectors.
        std::vector<std::vector<float>> out(size_t(in->channels()), std::vector<float>(size_t(in->frameCount())));
        auto p = pointers(out);
        EXPECT_TRUE(in->readFrames(p.data(), 0, in->frameCount(), nullptr));
        if (rate)
            *rate = in->sampleRate();
        return out;
    }

    ZuAudioSys* m_audio = nullptr;
};

// Each channel has its own multiple of the frequency, 440 and 880 Hz for two channels, so that
// swapped or mixed channels show up. The amplitude is 0.5 and the phase starts at zero.
std::vector<std::vector<float>> sine(int channels, int frames, double rate, double hz = 440.0)
{
    std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i)
            out[size_t(c)][size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * hz * (c + 1) * i / rate));
    }
    return out;
}

TEST_F(FileConverterTest, SameRateConversionKeepsEveryFrame)
{
    // 2048-frame steps: a last short step, and a last empty one.
    const int lengths[] = {5000, 4096, 1};
    // 5000 frames make steps of 2048, 2048 and 904; 4096 make two full steps with nothing left; 1
    // is a single short step. Both target types are tried for each length.
    for (int frames : lengths) {
        for (const char* target : {"out.wav", "out.aif"}) {
            SCOPED_TRACE(testing::Message() << frames << " frames to " << target);
            const QString source = path(QStringLiteral("in%1.wav").arg(frames));
            const auto signal = testSignal(2, frames, 0.9f);
            writeSource(source, 44100, signal);
            // The converter takes its target rate from the audio system. With the source's own
            // rate there is nothing to resample, and with float samples on both sides the frames
            // can be compared exactly.
            m_audio->setSampleRate(44100);
            {
                // The inner scope ends the converter before the target is read back. The target
                // format is available only after start().
                ZuAudioFileConverter converter(m_audio, source, path(target), ZuAudioFile::kSampleFloat, -1, nullptr);
                converter.start();
                ASSERT_TRUE(converter.targetFormat());
                EXPECT_EQ(converter.targetFormat()->sampleRate, 44100);
                EXPECT_TRUE(converter.convert());
            }
            EXPECT_EQ(readAll(path(target)), signal);
        }
    }
}

// One second of sound goes from 44100 to 48000 frames a second, from a float AIFF file to a 16-bit
// WAV file. The result is checked for its rate, its length and its samples at points along the
// signal.
TEST_F(FileConverterTest, ResampledImportCountsItsFramesAndFollowsTheSignal)
{
    constexpr double kFrom = 44100;
    constexpr double kTo = 48000;
    const QString source = path(QStringLiteral("tone.aif"));
    const QString target = path(QStringLiteral("tone.wav"));
    {
        // There is no close() here: the writer's destruction at the end of the scope has to finish
        // the file before the converter opens it.
        AudioFilePtr out(ZuAudioFile::create(source, nullptr));
        out->setChannels(2);
        out->setBitsPerSample(32);
        out->setSampleRate(kFrom);
        ASSERT_TRUE(out->createFile(source, true, false));
        auto signal = sine(2, 44100, kFrom);
        auto p = pointers(signal);
        ASSERT_TRUE(out->writeFrames(p.data(), 0, 44100));
    }
    // Set before the converter is made, as it decides the rate of the target.
    m_audio->setSampleRate(kTo);
    {
        ZuAudioFileConverter converter(m_audio, source, target, ZuAudioFile::kSample16, -1, nullptr);
        converter.start();
        ASSERT_TRUE(converter.targetFormat());
        EXPECT_EQ(converter.targetFormat()->sampleRate, kTo);
        EXPECT_EQ(converter.targetFormat()->sampleFormat, ZuAudioFile::kSample16);
        EXPECT_TRUE(converter.convert());
    }
    double rate = 0;
    const auto out = readAll(target, &rate);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(rate, kTo);
    // The header counts what was written: about 48000 frames.
    EXPECT_NEAR(double(out[0].size()), 48000.0, 2.0);
    // The tone at the new rate, one source frame late (interpolation starts
    // from silence), within 16-bit and interpolation error.
    const double step = kFrom / kTo;
    // Ten frames at each end are left out, where silence or the end of the source affects the
    // interpolation. Steps of 97 test about 495 points at changing phases of the tone.
    for (size_t i = 10; i < out[0].size() - 10; i += 97) {
        // Each output frame advances 0.91875 source frames. Frame 10 lies at 9.1875, less the one
        // frame of delay 8.1875, which is about 0.000186 seconds into the tone.
        const double t = (double(i) * step - 1.0) / kFrom;
        EXPECT_NEAR(out[0][i], 0.5 * std::sin(2.0 * M_PI * 440.0 * t), 2e-3) << i;
        // The second channel has twice the frequency and bends more between source frames, so its
        // interpolation error is larger and the tolerance wider.
        EXPECT_NEAR(out[1][i], 0.5 * std::sin(2.0 * M_PI * 880.0 * t), 4e-3) << i;
    }
}

// A refused conversion has to show in every answer: no target format after start(), isOk() false,
// convert() false and no target file. The caller can therefore stop at the first of them.
TEST_F(FileConverterTest, UnreadableSourcesAndTargetsGiveNoTargetFormat)
{
    // A valid source, so that the rows which use it are refused because of their target alone.
    writeSource(path(QStringLiteral("ok.wav")), 44100, testSignal(1, 10));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("song.mp3")), QByteArray("ID3\x03", 4) + QByteArray(100, 'x')));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("song.ogg")), QByteArray("OggS") + QByteArray(100, 'x')));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("junk.wav")), QByteArray(100, 'x')));
    const struct
    {
        const char* name;
        const char* source;
        const char* target;
        int sampleFormat;
    } cases[] = {
        {"MP3 source", "song.mp3", "song.wav", ZuAudioFile::kSample16},
        {"Ogg source", "song.ogg", "song.wav", ZuAudioFile::kSample16},
        {"AIFF by its long suffix", "ok.aiff", "x.wav", ZuAudioFile::kSample16},
        {"missing source", "none.wav", "x.wav", ZuAudioFile::kSample16},
        {"not a WAV file", "junk.wav", "x.wav", ZuAudioFile::kSample16},
        {"target of another type", "ok.wav", "x.mp3", ZuAudioFile::kSample16},
        {"8-bit target", "ok.wav", "x.wav", ZuAudioFile::kSample8},
        {"target is the source", "ok.wav", "ok.wav", ZuAudioFile::kSample16},
    };
    // Taken before the loop, to prove afterwards that no refusal changed the source, not even
    // where source and target are the same file.
    const QByteArray original = readBytes(path(QStringLiteral("ok.wav")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZuAudioFileConverter converter(m_audio, path(c.source), path(c.target), c.sampleFormat, -1, nullptr);
        converter.start();
        EXPECT_FALSE(converter.targetFormat());
        EXPECT_FALSE(converter.isOk());
        EXPECT_FALSE(converter.convert());
        // Where the target is the source, the file exists anyway, so only the byte comparison
        // after the loop can judge that row.
        if (QString(c.target) != c.source) {
            EXPECT_FALSE(QFile::exists(path(c.target)));
        }
    }
    EXPECT_EQ(readBytes(path(QStringLiteral("ok.wav"))), original);

    // A target that cannot be created has a format but fails to convert.
    ZuAudioFileConverter lost(m_audio, path(QStringLiteral("ok.wav")), path(QStringLiteral("no/x.wav")),
                              ZuAudioFile::kSample16, -1, nullptr);
    // The folder is missing, but start() still gives a format; the failure appears in convert(). A
    // target format is therefore no promise that the file can be written.
    lost.start();
    EXPECT_TRUE(lost.targetFormat());
    EXPECT_FALSE(lost.convert());
}

// Here the caller describes the format and supplies the samples, instead of naming a source file.
// The calls go in order: setSampleRate if a new rate is wanted, start, prepare, then write for
// each block.
TEST_F(FileConverterTest, CallerFedExportResamplesItsBlocks)
{
    ZuAudioFormat source;
    source.channels = 2;
    source.setSampleFormat(ZuAudioFile::kSampleFloat);
    source.setSampleRate(44100);
    const QString target = path(QStringLiteral("export.wav"));
    constexpr int kBlock = 1024;
    // 43 blocks of 1024 are 44032 frames, which become about 47926 at 48000 Hz. The block borders
    // must not add or lose frames, so only two frames of difference are allowed.
    constexpr int kBlocks = 43;
    const auto signal = sine(2, kBlock * kBlocks, 44100);
    {
        ZuAudioFileConverter converter(source, target, ZuAudioFile::kSample24, -1, nullptr);
        converter.setSampleRate(48000);
        converter.start();
        ASSERT_TRUE(converter.prepare());
        for (int b = 0; b < kBlocks; ++b) {
            // Points into the signal at the start of this block, without copying it. The cast only
            // serves write, which takes pointers to writable samples.
            float* block[2] = {const_cast<float*>(signal[0].data()) + b * kBlock,
                               const_cast<float*>(signal[1].data()) + b * kBlock};
            ASSERT_TRUE(converter.write(block, kBlock));
        }
        converter.releaseResampler();
    }
    double rate = 0;
    const auto out = readAll(target, &rate);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(rate, 48000);
    EXPECT_NEAR(double(out[0].size()), kBlock * kBlocks * 48000.0 / 44100.0, 2.0);

    // Without a resampler the blocks go straight to the file.
    const QString straight = path(QStringLiteral("straight.aif"));
    {
        // No new rate is set and the sample format is given as -1. The samples come back exactly
        // equal, so they are neither resampled nor rounded.
        ZuAudioFileConverter converter(source, straight, -1, -1, nullptr);
        converter.start();
        ASSERT_TRUE(converter.prepare());
        auto copy = signal;
        auto p = pointers(copy);
        // 3072 frames in a single call: the length of a write isn't tied to the blocks used above.
        ASSERT_TRUE(converter.write(p.data(), kBlock * 3));
    }
    const auto back = readAll(straight);
    ASSERT_EQ(back.size(), 2u);
    ASSERT_EQ(back[0].size(), size_t(kBlock * 3));
    EXPECT_EQ(back[1][500], signal[1][500]);

    // A source of no channels is refused.
    ZuAudioFormat empty = source;
    // The rest of the format stays valid, so the channel count alone causes the refusal. start()
    // then gives no target format and prepare() fails too.
    empty.channels = 0;
    ZuAudioFileConverter none(empty, path(QStringLiteral("none.wav")), ZuAudioFile::kSample16, -1, nullptr);
    none.start();
    EXPECT_FALSE(none.targetFormat());
    EXPECT_FALSE(none.prepare());
}

} // namespace
