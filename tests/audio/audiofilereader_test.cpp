// Clip audio reader: straight reads at the file's rate, continuous linear
// interpolation across reads and windows otherwise, the file's end, window
// growth and refused files; clips read with the players' fades.
#include "audio/files/zuwavefile.h"
#include "audio/zuaudiofilereader.h"
#include "support/testaudiotrack.h"
#include "zutestwave.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Planar = std::vector<std::vector<float>>;

// The pointers are valid only while the vectors keep their size. With an offset, a read lands in
// the middle of the buffers, so that many short reads can build one signal.
std::vector<float*> channelPointers(Planar& planar, qint64 offset = 0)
{
    std::vector<float*> out;
    for (auto& channel : planar)
        out.push_back(channel.data() + offset);
    return out;
}

// A sine per channel; the channels differ in frequency.
Planar sine(int channels, int frames, double rate)
{
    Planar out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    // Channel c gets 440 Hz times c + 1, so 440, 880 and so on. Swapped channels would therefore
    // not compare equal.
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i)
            out[size_t(c)][size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * i / rate));
    }
    return out;
}

class AudioFileReaderTest : public ::testing::Test
{
protected:
    // A float WAV file of the signal, open for reading; released at the end.
    ZuWaveFile* makeFile(const QString& name, double rate, Planar signal)
    {
        // The format is set before createFile(), and the file is closed and loaded again after
        // writing, so the reader works on what is on disk. The signal comes in by value because
        // writing needs non-const pointers.
        auto* file = new ZuWaveFile(m_dir.filePath(name), nullptr);
        m_files.push_back(file);
        file->setChannels(int(signal.size()));
        file->setBitsPerSample(32);
        file->setSampleRate(rate);
        EXPECT_TRUE(file->createFile(file->fileName(), true, false));
        auto p = channelPointers(signal);
        EXPECT_TRUE(file->writeFrames(p.data(), 0, qint64(signal[0].size())));
        file->close();
        EXPECT_TRUE(file->load());
        return file;
    }
    void TearDown() override
    {
        // Released here, before the temporary directory is destroyed along with the fixture.
        for (ZuWaveFile* file : m_files)
            file->release();
    }

    QTemporaryDir m_dir;
    std::vector<ZuWaveFile*> m_files;
};

// Linear interpolation of the signal at a file position; silence before it.
double interpolated(const std::vector<float>& x, double position)
{
    // floor() and not a cast, since positions can be negative: -0.25 gives i = -1 and f = 0.75, so
    // the result is three quarters of the first sample, the rest being silence.
    const double i = std::floor(position);
    const double f = position - i;
    auto at = [&](double k) { return k < 0 || k >= double(x.size()) ? 0.0 : double(x[size_t(k)]); };
    return at(i) * (1.0 - f) + at(i + 1) * f;
}

TEST_F(AudioFileReaderTest, ReadsAtTheFilesRateComeStraightFromTheFile)
{
    constexpr int kFrames = 1000;
    const Planar signal = sine(2, kFrames, 44100);
    ZuWaveFile* file = makeFile(QStringLiteral("same.wav"), 44100, signal);
    const struct
    {
        // A read that starts inside the file succeeds even when it runs over the end: from 900,
        // 100 frames come from the file and 200 are zeros. A start at 1000, one past the last
        // frame, fails but still gives zeros.
        qint64 start;
        qint64 count;
        bool ok;
        qint64 fromFile; // frames equal to the file's; the rest are zeros
    } cases[] = {
        {0, 1000, true, 1000}, {100, 300, true, 300}, {900, 300, true, 100}, {1000, 10, false, 0}, {5000, 10, false, 0},
    };
    ZuAudioFileReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Filled with 7 so that the expected zeros must have been written by the reader and are
        // not left over.
        Planar out(2, std::vector<float>(size_t(c.count), 7.0f));
        auto p = channelPointers(out);
        EXPECT_EQ(reader.read(file, 44100, p.data(), c.start, c.count, nullptr), c.ok);
        for (int ch = 0; ch < 2; ++ch) {
            for (qint64 i = 0; i < c.count; ++i) {
                const float expected = i < c.fromFile ? signal[size_t(ch)][size_t(c.start + i)] : 0.0f;
                ASSERT_EQ(out[size_t(ch)][size_t(i)], expected) << "channel " << ch << " frame " << i;
            }
        }
    }
    // Without a file the read must return false.
    float sample = 0;
    float* channel = &sample;
    EXPECT_FALSE(reader.read(nullptr, 44100, &channel, 0, 1, nullptr));
}

TEST_F(AudioFileReaderTest, ShortResampledReadsEqualOneLongInterpolation)
{
    constexpr double kFrom = 44100;
    constexpr double kTo = 48000;
    // Several windows and a short last one.
    constexpr int kFrames = 3 * ZuAudioFileReader::kWindowFrames + 700;
    const Planar signal = sine(2, kFrames, kFrom);
    ZuWaveFile* file = makeFile(QStringLiteral("sine.wav"), kFrom, signal);
    // The output frames that the file covers at the higher rate, less two, so that no read needs
    // frames from beyond the end.
    const qint64 total = qint64(kFrames * kTo / kFrom) - 2;

    // One read over the whole length serves as the reference for the short ones. It is itself
    // checked against the formula at the end of the test.
    ZuAudioFileReader longReader;
    Planar whole(2, std::vector<float>(size_t(total)));
    auto w = channelPointers(whole);
    ASSERT_TRUE(longReader.read(file, kTo, w.data(), 0, total, nullptr));

    // A common block size, single frames, and two sizes that shift against the windows, so that
    // read borders fall at many different places.
    const qint64 sizes[] = {1024, 1, 7, 333};
    for (qint64 size : sizes) {
        SCOPED_TRACE(size);
        // One reader for all pieces of a size, as it carries the last sample and the position from
        // read to read. A new one for each size starts from silence again.
        ZuAudioFileReader reader;
        Planar pieces(2, std::vector<float>(size_t(total)));
        // Each read starts where the one before ended, which is what makes it a continuation.
        // std::min() shortens the last one to what is left.
        for (qint64 at = 0; at < total; at += size) {
            auto p = channelPointers(pieces, at);
            ASSERT_TRUE(reader.read(file, kTo, p.data(), at, std::min(size, total - at), nullptr));
        }
        for (int c = 0; c < 2; ++c) {
            for (qint64 i = 0; i < total; ++i)
                ASSERT_NEAR(pieces[size_t(c)][size_t(i)], whole[size_t(c)][size_t(i)], 1e-6) << i;
        }
    }
    // Every output is the interpolation at its file position, one frame
    // behind from the silent carried sample: no tick at read or window borders.
    const double step = kFrom / kTo;
    // The step is 0.91875. Output 0 lies at -1 and is silent, output 1 lies at -0.08125 and is
    // 0.91875 of the first sample, and output 2 lies at 0.8375, between frames 0 and 1.
    for (int c = 0; c < 2; ++c) {
        for (qint64 i = 0; i < total; ++i)
            ASSERT_NEAR(whole[size_t(c)][size_t(i)], interpolated(signal[size_t(c)], double(i) * step - 1.0), 1e-5)
                << "channel " << c << " frame " << i;
    }
}

TEST_F(AudioFileReaderTest, ReadThatDoesNotContinueRestartsFromSilence)
{
    const Planar signal = sine(1, 5000, 44100);
    ZuWaveFile* file = makeFile(QStringLiteral("restart.wav"), 44100, signal);
    ZuAudioFileReader reader;
    std::vector<float> out(64);
    float* p = out.data();
    // After this read the next frame would be 64. The read at 1000 does not fit, so the carried
    // sample must be dropped, or the old place would sound in the first frames.
    ASSERT_TRUE(reader.read(file, 48000, &p, 0, 64, nullptr));
    ASSERT_TRUE(reader.read(file, 48000, &p, 1000, 64, nullptr));
    EXPECT_EQ(out[0], 0.0f);
    // Start 1000 at 48 kHz is file frame 919 (rounded); interpolation runs from silence towards it.
    const double step = 44100.0 / 48000.0;
    // 1000 times 0.91875 is 918.75. Adding 0.4999999 and cutting off gives 919.
    const qint64 first = qint64(1000 * step + 0.4999999);
    // Starts at 1 because output 0 is the silence checked above. For i = 1 the position is
    // -0.08125, so a is 0 and the result is 0.91875 of frame 919. For i = 2 it lies between frames
    // 919 and 920.
    for (int i = 1; i < 64; ++i) {
        const double position = double(i) * step - 1.0;
        const double i0 = std::floor(position);
        const double f = position - i0;
        const double a = i0 < 0 ? 0.0 : signal[0][size_t(first + qint64(i0))];
        EXPECT_NEAR(out[size_t(i)], a * (1 - f) + signal[0][size_t(first + qint64(i0) + 1)] * f, 1e-6) << i;
    }
}

TEST_F(AudioFileReaderTest, ResampledReadsPastTheEndToleranceIsThreeFrames)
{
    // 24 kHz read at 48 kHz: 100 frames give 200 interpolated frames.
    constexpr int kFrames = 100;
    const Planar signal = sine(1, kFrames, 24000);
    ZuWaveFile* file = makeFile(QStringLiteral("end.wav"), 24000, signal);
    // "missing" is how many output frames are asked for beyond the 200 that the file can give. Up
    // to three still count as a full read, from four on the read fails.
    const struct
    {
        qint64 missing;
        bool ok;
    } cases[] = {{0, true}, {1, true}, {3, true}, {4, false}, {50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ZuAudioFileReader reader;
        // A new reader for each case, so none continues another. The fill value of 7 shows whether
        // the tail was really written.
        std::vector<float> out(size_t(2 * kFrames + c.missing), 7.0f);
        float* p = out.data();
        EXPECT_EQ(reader.read(file, 48000, &p, 0, qint64(out.size()), nullptr), c.ok);
        // The last frame made lies halfway between the file's last two.
        EXPECT_FLOAT_EQ(out[2 * kFrames - 1], (signal[0][kFrames - 2] + signal[0][kFrames - 1]) / 2);
        // The tail is zeros whether or not the read succeeded. The last real frame is output 199,
        // at file position 199 * 0.5 - 1 = 98.5, halfway between frames 98 and 99.
        for (qint64 i = 2 * kFrames; i < qint64(out.size()); ++i)
            EXPECT_EQ(out[size_t(i)], 0.0f) << i;
    }
}

// A file that claims more channels than the reader can hold.
class WideFile : public ZuWaveFile
{
public:
    using ZuWaveFile::ZuWaveFile;
    // One channel over the limit, with a normal rate and length, so that the channel count is the
    // reason for the refusal. No file is written for it.
    int channels() const override { return ZuAudioFileReader::kMaxChannels + 1; }
    double sampleRate() const override { return 44100.0; }
    qint64 frameCount() const override { return 1000; }
};

TEST_F(AudioFileReaderTest, WindowGrowsWithChannelsAndRefusesMoreThanItHolds)
{
    ZuAudioFileReader reader;
    // A new reader has room for two channels, so the first stereo read needs no growth.
    EXPECT_EQ(reader.windowChannels(), 2);
    ZuWaveFile* stereo = makeFile(QStringLiteral("2.wav"), 44100, sine(2, 3000, 44100));
    ZuWaveFile* six = makeFile(QStringLiteral("6.wav"), 44100, sine(6, 3000, 44100));
    // Six output channels throughout, as the widest file read here needs. The stereo reads use the
    // same pointers.
    Planar out(6, std::vector<float>(512));
    auto p = channelPointers(out);
    ASSERT_TRUE(reader.read(stereo, 48000, p.data(), 0, 512, nullptr));
    EXPECT_EQ(reader.windowChannels(), 2);
    ASSERT_TRUE(reader.read(six, 48000, p.data(), 0, 512, nullptr));
    EXPECT_EQ(reader.windowChannels(), 6);
    // The sixth channel must hold sound: a window that reported six channels but filled fewer
    // would leave it at zero.
    EXPECT_NE(out[5][100], 0.0f);
    // Back to stereo: the window stays.
    ASSERT_TRUE(reader.read(stereo, 48000, p.data(), 0, 512, nullptr));
    EXPECT_EQ(reader.windowChannels(), 6);

    // A local object and not in m_files, so TearDown does not release it.
    WideFile wide(m_dir.filePath(QStringLiteral("wide.wav")), nullptr);
    EXPECT_FALSE(reader.read(&wide, 48000, p.data(), 0, 16, nullptr));
    // At the file's own rate no interpolation is needed, yet the limit holds there too. Neither
    // refusal may change the window.
    EXPECT_FALSE(reader.read(&wide, 44100, p.data(), 0, 16, nullptr));
    EXPECT_EQ(reader.windowChannels(), 6);
}

// readClip against a plain reference: the clip's coded frames where the
// clip and the range meet (placed at the clip's start when it starts inside
// the range, never past its end or the file's), faded by the players' law,
// written, scaled or mixed in, the file's channels repeated over the rest.
TEST_F(AudioFileReaderTest, ClipsReadTheirRangeWithThePlayersFades)
{
    using orvanta::test::codedFrameSample;
    constexpr double kRate = orvanta::test::kCodedRate;
    constexpr qint64 kFileFrames = 48000;
    constexpr qint64 kOffset = 100; // output frames before the range's first
    // Every output sample starts at this value. Where nothing may be written it must still be
    // there, and in the mixing cases it is what the clip is added to.
    constexpr float kBefore = 0.25f;
    constexpr float kTolerance = 1e-4f;
    constexpr float kRounding = 1e-7f;
    // Cuts off like the cast it is. The times in the table are multiples of 1/16 s, which a double
    // holds exactly.
    const auto frames = [](double seconds) { return qint64(seconds * kRate); };
    const struct
    {
        const char* name;
        int fileChannels;
        int outChannels;
        double time, duration, offset, fadeIn, fadeOut;
        double start, end;
        bool mix;
        float gain;
    } cases[] = {
        {"whole clip inside the range", 2, 2, 0.125, 0.125, 0.0, 0, 0, 0.0, 0.5, false, 1.0f},
        {"range starts inside the clip", 2, 2, 0.0, 0.25, 0.5, 0, 0, 0.125, 1.0, false, 1.0f},
        {"range ends inside the clip", 2, 2, 0.25, 0.5, 0.0, 0, 0, 0.0, 0.5, false, 1.0f},
        {"fades, range inside both", 2, 2, 0.0, 0.5, 0.0, 0.125, 0.125, 0.0625, 0.4375, false, 1.0f},
        {"fades, whole clip", 1, 1, 0.0625, 0.25, 0.25, 0.0625, 0.125, 0.0, 0.5, false, 1.0f},
        {"mixed with a gain", 2, 2, 0.0, 0.25, 0.0, 0.0625, 0, 0.0, 0.25, true, 0.5f},
        {"replaced with a gain", 2, 2, 0.0, 0.25, 0.0, 0, 0.0625, 0.0, 0.25, false, 2.0f},
        {"mono over three channels", 1, 3, 0.0, 0.25, 0.0, 0, 0, 0.0, 0.25, false, 1.0f},
        {"stereo mixed over five channels", 2, 5, 0.0, 0.25, 0.0, 0.0625, 0, 0.0, 0.25, true, 1.0f},
        {"clip runs past the file's end", 2, 2, 0.0, 2.0, 0.75, 0, 0, 0.0, 1.0, false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QStringLiteral("coded%1.wav").arg(c.fileChannels));
        // The file depends only on the channel count, so cases with the same count share it.
        if (!QFile::exists(path)) {
            ASSERT_TRUE(orvanta::test::writeCodedWave(path, c.fileChannels, kFileFrames));
        }
        orvanta::test::FakePlayPiece clip(path, c.time, c.duration, c.offset, c.fadeIn, c.fadeOut);
        const qint64 start = frames(c.start);
        const qint64 end = frames(c.end);
        const qint64 length = end - start;
        // kOffset spare frames before and after the range, so that writes outside it are caught on
        // either side.
        Planar out(size_t(c.outChannels), std::vector<float>(size_t(kOffset + length + kOffset), kBefore));
        auto p = channelPointers(out);
        ZuAudioFileReader reader;
        const qint64 produced =
            reader.readClip(&clip, start, end, p.data(), c.outChannels, kOffset, kRate, c.mix, c.gain);

        const qint64 clipStart = frames(c.time);
        const qint64 clipLength = frames(c.duration);
        const qint64 fadeIn = frames(c.fadeIn);
        const qint64 fadeOut = frames(c.fadeOut);
        qint64 expected = 0;
        for (int ch = 0; ch < c.outChannels; ++ch) {
            // Goes over the whole buffer, spare frames included, and not just over the range.
            for (qint64 i = 0; i < qint64(out[0].size()); ++i) {
                // Song time of this output frame: i = kOffset is the start of the range. From it,
                // d counts from the clip's start and is negative before it.
                const qint64 song = start + i - kOffset;
                const qint64 d = song - clipStart;
                const qint64 fileFrame = frames(c.offset) + d;
                // All the limits at once: inside the range, inside the clip and inside the file. A
                // sample that misses any of them must keep its old value.
                const bool covered = i >= kOffset && song < end && d >= 0 && d < clipLength && fileFrame < kFileFrames;
                float want = kBefore;
                // The fades step their gain sample by sample in single precision.
                float tolerance = 0.0f;
                if (covered) {
                    double fade = 1.0;
                    // No division by zero: without a fade-in, d < 0 cannot hold for a covered
                    // frame, and without a fade-out, d stays below clipLength. Halfway through a
                    // fade-in the gain is 0.5, and where both fades overlap they multiply.
                    if (d < fadeIn)
                        fade *= double(d) / double(fadeIn);
                    if (d >= clipLength - fadeOut)
                        fade *= 1.0 - double(d - (clipLength - fadeOut)) / double(fadeOut);
                    // The file's channels repeat over the outputs: a stereo file on five outputs
                    // gives 0, 1, 0, 1, 0.
                    const float unfaded = codedFrameSample(fileFrame, ch % c.fileChannels);
                    const float v = float(unfaded * fade);
                    // Mixing adds to what is there, otherwise it is replaced. The gain applies in
                    // both cases: with 0.5 and mixing, the result is 0.25 plus half the faded
                    // sample.
                    want = c.mix ? kBefore + c.gain * v : c.gain * v;
                    // Grows with the sample's level, since the rounding of the fade does too.
                    // Samples that are not covered keep a tolerance of 0 and must match exactly.
                    tolerance = kTolerance * std::fabs(c.gain * unfaded) + kRounding;
                    // Counted on the first channel only, because readClip() returns frames and not
                    // samples.
                    expected += ch == 0;
                }
                ASSERT_NEAR(out[size_t(ch)][size_t(i)], want, tolerance)
                    << "channel " << ch << " output frame " << i;
            }
        }
        EXPECT_EQ(produced, expected);
        // Each case in the table must give some sound, or a wrong table entry could pass with 0 on
        // both sides.
        EXPECT_GT(produced, 0);
    }
}

TEST_F(AudioFileReaderTest, ClipsThatCannotBeReadProduceNothing)
{
    constexpr double kRate = orvanta::test::kCodedRate;
    const QString stereo = m_dir.filePath(QStringLiteral("stereo.wav"));
    ASSERT_TRUE(orvanta::test::writeCodedWave(stereo, 2, 4800));
    const QString text = m_dir.filePath(QStringLiteral("text.wav"));
    {
        QFile file(text);
        // The name ends in .wav, but the content is plain text, so the failure has to come from
        // reading it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a wave file at all");
    }
    // Three cases where clip and range do not meet, one with fewer outputs than file channels, and
    // two whose file cannot be read.
    const struct
    {
        const char* name;
        QString path;
        double time;
        qint64 start, end;
        int outChannels;
    } cases[] = {
        {"clip after the range", stereo, 1.0, 0, 4800, 2},
        {"clip before the range", stereo, 0.0, 4800, 9600, 2},
        {"empty range", stereo, 0.0, 100, 100, 2},
        {"more file channels than outputs", stereo, 0.0, 0, 4800, 1},
        {"no such file", m_dir.filePath(QStringLiteral("missing.wav")), 0.0, 0, 4800, 2},
        {"not audio", text, 0.0, 0, 4800, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvanta::test::FakePlayPiece clip(c.path, c.time, 0.1, 0.0, 0.0, 0.0);
        // There are always two buffers, even in the case that passes only one output channel, so
        // the second one is checked there as well.
        Planar out(2, std::vector<float>(4800, 0.5f));
        auto p = channelPointers(out);
        ZuAudioFileReader reader;
        EXPECT_EQ(reader.readClip(&clip, c.start, c.end, p.data(), c.outChannels, 0, kRate, false, 1.0f), 0);
        // On failure the output stays as it was. Unlike read(), which gives zeros past the end of
        // the file, readClip() may not clear what other clips have already put there.
        for (const auto& channel : out)
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0.5f; }));
    }
}

} // namespace
