// Audio files: the PCM converters, the suffix factory, unique names, frame
// reads and writes with exact frame counts, appending and normalising.
#include "audio/files/zuaifffile.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/zumediaimage.h"
#include "audio/files/zuwavefile.h"
#include "framework/zuapplication.h"

#include "audiofiletesting.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

using namespace orvanta::test;

namespace {

// Rate in frames per second for the tests that set none of their own; they turn frame counts into
// seconds by dividing by it, so 3 frames last 3 / 44100 s.
constexpr double kRate = 44100.0;

// Stands in for the caller of a long read: it keeps each reported fraction in order and can ask
// for a stop after a chosen number of reports.
class Progress : public ZuProgressHandler
{
public:
    bool progress(double fraction, const QString&) override
    {
        fractions.push_back(fraction);
        // True asks the reader to stop. With cancelAfter 1 the first report gives 1 > 1, false,
        // and the second 2 > 1, true. The fraction is stored before the test, so the cancelling
        // report is counted too.
        return cancelAfter >= 0 && int(fractions.size()) > cancelAfter;
    }
    bool handleProgressEvent(ZuProgressEvent*) override { return false; }
    std::vector<double> fractions;
    // Number of reports to let pass before cancelling; a negative value lets the work run to its
    // end.
    int cancelAfter = -1;
};

// Catches the progress that goes to the application object rather than to a handler argument. A
// test only has to construct one before the call, since nothing takes it as a parameter.
class RecordingApplication : public ZuApplication
{
public:
    bool progress(double fraction, const QString& text) override
    {
        texts.push_back(text);
        fractions.push_back(fraction);
        // False lets the work go on, the same convention as in Progress.
        return false;
    }
    std::vector<QString> texts;
    std::vector<double> fractions;
};

// Fixture for the tests that need files on disk: path() places a name in the temporary folder,
// writeFile() makes a closed file there, and readAll() reads back one that is already open.
class AudioFileTest : public TemporaryFolderTest
{
protected:
    // A new file of the given format holding the signal.
    AudioFilePtr writeFile(const QString& name, int channels, int bits, const std::vector<std::vector<float>>& signal,
                      double rate = kRate)
    {
        // The suffix of the name picks the class, so the same helper writes WAV and AIFF. A suffix
        // without a class gives null, which goes back to the caller to be asserted.
        AudioFilePtr file(ZuAudioFile::create(path(name), nullptr));
        if (!file)
            return file;
        // The format has to be set before createFile(), which refuses channel counts, depths and
        // rates it can't use.
        file->setChannels(channels);
        file->setBitsPerSample(bits);
        file->setSampleRate(rate);
        EXPECT_TRUE(file->createFile(path(name), true, false));
        // writeFrames() limits samples in the buffer it is given, so it gets a copy and the
        // caller's signal stays as it was for later comparison.
        auto copy = signal;
        auto channelPointers = pointers(copy);
        // The first channel gives the frame count, so the signal needs at least one channel and
        // the others must be no shorter.
        EXPECT_TRUE(file->writeFrames(channelPointers.data(), 0, qint64(signal[0].size())));
        file->close();
        return file;
    }

    // Every frame of a file opened for reading.
    static std::vector<std::vector<float>> readAll(ZuAudioFile& file, qint64 extra = 0)
    {
        // A positive extra asks for frames beyond the end, which lets a test see what the reader
        // puts there.
        const qint64 frames = file.frameCount() + extra;
        // The filler -9 lies outside the sample range, so a slot the reader left untouched can't
        // pass for audio or for silence.
        std::vector<std::vector<float>> out(size_t(file.channels()), std::vector<float>(size_t(frames), -9.0f));
        auto channelPointers = pointers(out);
        EXPECT_TRUE(file.readFrames(channelPointers.data(), 0, frames, nullptr));
        return out;
    }
};

// The value a sample of a code reads back as after writing x.
float quantised(int code, float x)
{
    // A NaN would leave this line as 1, because the comparison inside std::min is false and keeps
    // the first argument. Callers that write a NaN therefore pass 0 here instead.
    x = std::max(-1.0f, std::min(1.0f, x));
    switch (code) {
    // Scaling by 128 makes 0.5 exactly 64, but 1.0 would become 128, one more than a signed byte
    // holds, hence the limit of 127.
    case ZuAudioFile::kSample8: return float(std::min(127, int(x * 128.0f))) / 128.0f;
    // Writing scales by 32767 and reading divides by 32768, and the cast cuts toward zero. So 0.5
    // becomes 16383.5, is stored as 16383 and reads back as 16383 / 32768, slightly below 0.5. The
    // 24-bit case works the same way.
    case ZuAudioFile::kSample16: return float(int(x * 32767.0f)) / 32768.0f;
    case ZuAudioFile::kSample24: return float(int(x * 8388607.0f)) / 8388608.0f;
    case ZuAudioFile::kSample32:
        // The product is formed in double because a float can't hold 31 bits exactly. 1.0 gives
        // 2147483648, one too many for a signed 32-bit sample, and is limited before the division.
        return float(double(std::min<qint64>(qint64(double(x) * 2147483648.0), 2147483647)) / 2147483648.0);
    default: return x;
    }
}

// Checks single samples against bytes written out by hand, so that a mistake shared by a writer
// and its reader can't cancel itself out.
TEST(AudioFileConverters, EveryCodeInBothByteOrdersWritesItsBytesAndReadsThemBack)
{
    struct Case
    {
        int code;
        bool bigEndian;
        bool unsignedBytes;
        float sample;
        QByteArray bytes;
    };
    using F = ZuAudioFile;
    // Unsigned bytes are the signed ones shifted by 0x80: 0.5 is 0x40 signed and 0xc0 unsigned,
    // and silence is 0x80. At 16 bits -1.0 is -32767, which is 0x8001 and not 0x8000, while at 8
    // and 32 bits it reaches the lowest code.
    const Case cases[] = {
        {F::kSample8, false, false, 0.5f, bytes({0x40})},
        {F::kSample8, true, false, -1.0f, bytes({0x80})},
        {F::kSample8, false, false, 1.0f, bytes({0x7f})},
        {F::kSample8, false, true, 0.5f, bytes({0xc0})},
        {F::kSample8, true, true, -1.0f, bytes({0x00})},
        {F::kSample8, false, true, 0.0f, bytes({0x80})},
        {F::kSample8, false, true, 1.0f, bytes({0xff})},
        {F::kSample16, false, false, 0.5f, bytes({0xff, 0x3f})},
        {F::kSample16, true, false, 0.5f, bytes({0x3f, 0xff})},
        {F::kSample16, false, false, -1.0f, bytes({0x01, 0x80})},
        {F::kSample16, true, false, -1.0f, bytes({0x80, 0x01})},
        {F::kSample24, false, false, 0.5f, bytes({0xff, 0xff, 0x3f})},
        {F::kSample24, true, false, 0.5f, bytes({0x3f, 0xff, 0xff})},
        {F::kSample24, false, false, -1.0f, bytes({0x01, 0x00, 0x80})},
        {F::kSample24, true, false, -1.0f, bytes({0x80, 0x00, 0x01})},
        {F::kSample32, false, false, 0.5f, bytes({0x00, 0x00, 0x00, 0x40})},
        {F::kSample32, true, false, 0.5f, bytes({0x40, 0x00, 0x00, 0x00})},
        {F::kSample32, false, false, 1.0f, bytes({0xff, 0xff, 0xff, 0x7f})},
        {F::kSample32, true, false, -1.0f, bytes({0x80, 0x00, 0x00, 0x00})},
        {F::kSampleFloat, false, false, 0.5f, bytes({0x00, 0x00, 0x00, 0x3f})},
        {F::kSampleFloat, true, false, 0.5f, bytes({0x3f, 0x00, 0x00, 0x00})},
        {F::kSampleFloat, true, false, -0.25f, bytes({0xbe, 0x80, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.bigEndian ? " big" : " little")
                                        << (c.unsignedBytes ? " unsigned" : "") << " sample " << c.sample);
        const F::WriteConverter write = F::writeConverter(c.code, c.bigEndian, c.unsignedBytes);
        const F::ReadConverter read = F::readConverter(c.code, c.bigEndian, c.unsignedBytes);
        ASSERT_NE(write, nullptr);
        ASSERT_NE(read, nullptr);
        QByteArray out(c.bytes.size(), '\0');
        const float* in[] = {&c.sample};
        // The last three arguments are frames, channels and the first frame to take from the
        // channel buffers: here one sample from the start.
        write(out.data(), in, 1, 1, 0);
        EXPECT_EQ(out.toHex(), c.bytes.toHex());
        float back = -9.0f;
        float* dst[] = {&back};
        // Reads the expected bytes and not the ones just written, so the reader is judged even
        // when the writer fails.
        read(dst, c.bytes.constData(), 1, 1, 0);
        EXPECT_EQ(back, quantised(c.code, c.sample));
    }
}

// Checks the layout of many samples at once by comparing a block conversion with conversions of
// one sample each, for every code and both byte orders.
TEST(AudioFileConverters, InterleaveChannelsWithOffsetsAndLimitToFullScale)
{
    using F = ZuAudioFile;
    constexpr int kChannels = 3;
    constexpr int kFrames = 7; // not a multiple of the unrolled four
    // Conversion starts at frame 2 of each channel buffer, while the interleaved bytes start at
    // their own beginning.
    constexpr int kOffset = 2;
    for (int code = 0; code < F::kSampleCodeCount; ++code) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "code " << code << (bigEndian ? " big" : " little"));
            auto signal = testSignal(kChannels, kFrames + kOffset, 1.5f);
            // Placed in the first converted frame of the middle channel. It has to come out as
            // silence in every code, float included.
            signal[1][kOffset] = std::numeric_limits<float>::quiet_NaN();
            const int sampleBytes = F::bitsOfSampleCode(code) / 8;
            QByteArray interleaved(kChannels * kFrames * sampleBytes, '\0');
            std::vector<const float*> in;
            for (auto& channel : signal)
                in.push_back(channel.data());
            F::writeConverter(code, bigEndian)(interleaved.data(), in.data(), kFrames, kChannels, kOffset);

            // Each sample alone gives the bytes of its place in the frame.
            for (int i = 0; i < kFrames; ++i) {
                for (int c = 0; c < kChannels; ++c) {
                    QByteArray one(sampleBytes, '\0');
                    const float* single[] = {&signal[size_t(c)][size_t(i + kOffset)]};
                    F::writeConverter(code, bigEndian)(one.data(), single, 1, 1, 0);
                    // Sample c of frame i starts at (i * channels + c) samples: frame 2, channel 1
                    // at 24 bits is sample 7 and so byte 21.
                    EXPECT_EQ(interleaved.mid((i * kChannels + c) * sampleBytes, sampleBytes), one);
                }
            }
            std::vector<std::vector<float>> back(kChannels, std::vector<float>(kFrames + kOffset, -9.0f));
            F::readConverter(code, bigEndian)(pointers(back).data(), interleaved.constData(), kFrames, kChannels,
                                              kOffset);
            for (int c = 0; c < kChannels; ++c) {
                // The slots before the offset belong to the caller, so the filler must still be
                // there after the read.
                EXPECT_EQ(back[size_t(c)][0], -9.0f);
                for (int i = 0; i < kFrames; ++i) {
                    const float x = signal[size_t(c)][size_t(i + kOffset)];
                    // Only a NaN differs from itself, so x == x picks out the injected sample and
                    // expects 0 for it.
                    EXPECT_EQ(back[size_t(c)][size_t(i + kOffset)], quantised(code, x == x ? x : 0.0f));
                }
            }
        }
    }
    // A code that names no sample format gives a null converter and a width of 0 bits, so callers
    // have to check before they call.
    EXPECT_EQ(F::readConverter(F::kSampleNone, false), nullptr);
    EXPECT_EQ(F::writeConverter(F::kSampleCodeCount, true), nullptr);
    EXPECT_EQ(F::bitsOfSampleCode(F::kSample16), 16);
    EXPECT_EQ(F::bitsOfSampleCode(F::kSampleFloat), 32);
    EXPECT_EQ(F::bitsOfSampleCode(F::kSampleNone), 0);
}

// The class follows from the name alone; none of these files exists on disk when the object is
// made.
TEST_F(AudioFileTest, TheSuffixFactoryChoosesByTheLastSuffixInAnyCase)
{
    struct Case
    {
        const char* name;
        const char* className; // null: no object
    };
    // Only what follows the last dot counts: g.wav.txt is refused, and so is a plain wav, which
    // has no dot. The four-letter aiff isn't in the list of suffixes either.
    const Case cases[] = {
        {"a.wav", "ZuWaveFile"}, {"B.WAV", "ZuWaveFile"}, {"c.aif", "ZuAIFFFile"}, {"d.AiF", "ZuAIFFFile"},
        {"e.aiff", nullptr},     {"f.mp3", nullptr},      {"wav", nullptr},        {"g.wav.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        if (!c.className) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        // Compares the run-time class through Qt's meta object, as create() returns only the base
        // type.
        EXPECT_STREQ(file->metaObject()->className(), c.className);
        EXPECT_FALSE(file->isOpen());
        EXPECT_EQ(file->mediaType(), ZuMediaFile::kAudio);
    }
    EXPECT_EQ(ZuAudioFile::fileSuffixes(), (QStringList{"wav", "aif"}));
}

TEST_F(AudioFileTest, UniqueFileNamesStripOldStampsAndNeverNameAnExistingFile)
{
    struct Case
    {
        const char* path;
        QStringList existing;
        const char* expected; // empty: no name
    };
    // Takes the plain name and the numbers 2 to 100, one hundred names in all. With these gone the
    // search gives up and returns an empty name.
    QStringList all100 = {"Full.wav"};
    for (int n = 2; n <= 100; ++n)
        all100 << QStringLiteral("Full_%1.wav").arg(n);
    // A trailing stamp of two groups of six digits is removed first, then a free number is looked
    // for: Take 1_150101_120000 becomes Take 1, and Take 1_2 if that exists. Stacked stamps and a
    // doubled suffix are reduced as well, but digits that form no accepted date stay part of the
    // name.
    const Case cases[] = {
        {"Take 1_150101_120000.wav", {}, "Take 1.wav"},
        {"Take 1_150101_120000.wav", {"Take 1.wav"}, "Take 1_2.wav"},
        {"Take 1.wav", {"Take 1.wav", "Take 1_2.wav"}, "Take 1_3.wav"},
        {"Take_151301_120000.wav", {}, "Take_151301_120000.wav"}, // month 13 is no stamp
        {"Take_050101_120000.wav", {}, "Take_050101_120000.wav"}, // year 5 is no stamp
        {"Take_150101_120000_160202_235959.wav", {}, "Take.wav"},
        {"x.wav.wav", {}, "x.wav"},
        {"Full.wav", all100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from an empty folder, or the files of an earlier case would change
        // which names are free. The folder is made again at once because path() still points into
        // it.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        for (const QString& name : c.existing)
            ASSERT_TRUE(writeBytes(path(name), "x"));
        // An empty expectation must not go through path(), which would put the folder in front of
        // it.
        const QString expected = *c.expected ? path(c.expected) : QString();
        EXPECT_EQ(ZuAudioFile::uniqueFileName(path(c.path), QStringLiteral(".wav"), false), expected);
    }
    EXPECT_EQ(ZuAudioFile::uniqueFileName(QString(), QStringLiteral(".wav"), false), QString());
    // A dangling link is a taken name too: writing through it would create its target.
    ASSERT_TRUE(QFile::link(path("nowhere/target.wav"), path("Link.wav")));
    EXPECT_EQ(ZuAudioFile::uniqueFileName(path("Link.wav"), QStringLiteral(".wav"), false), path("Link_2.wav"));

    const QString stamped = ZuAudioFile::uniqueFileName(path("Rec_150101_120000.wav"), QStringLiteral(".wav"), true);
    // The slash before Rec and the single pair of digit groups show that the old stamp was
    // replaced and not followed by a second one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Rec_\\d{6}_\\d{6}\\.wav$")).match(stamped).hasMatch()) << qPrintable(stamped);
}

TEST_F(AudioFileTest, CreateFileMakesTheFolderAndAUniqueStampedName)
{
    // Starts without a name; createFile() supplies it, along with the missing folder and the
    // suffix.
    AudioFilePtr take(new ZuWaveFile(QString(), nullptr));
    ASSERT_TRUE(take->createFile(path("records/Audio 1"), false, true));
    EXPECT_TRUE(take->isWriting());
    // The stamp depends on the clock, so only its shape is compared.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/records/Audio 1_\\d{6}_\\d{6}\\.wav$"))
                    .match(take->fileName())
                    .hasMatch())
        << qPrintable(take->fileName());
    EXPECT_FALSE(take->createFile(path("again"), true, false)); // already open
    take->close();
    // The refused second call changed nothing: the object keeps its first name, and the file stays
    // on disk although no frame was written.
    EXPECT_TRUE(QFileInfo::exists(take->fileName()));
}

// Full round trip through disk for each supported depth in both formats, with 32 bits meaning
// float samples.
TEST_F(AudioFileTest, WrittenFramesReadBackInEveryFormat)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        int code;
    };
    const Case cases[] = {
        {"s8.wav", 1, 8, ZuAudioFile::kSample8},          {"s16.wav", 2, 16, ZuAudioFile::kSample16},
        {"s24.wav", 6, 24, ZuAudioFile::kSample24},       {"f32.wav", 3, 32, ZuAudioFile::kSampleFloat},
        {"s8.aif", 1, 8, ZuAudioFile::kSample8},          {"s16.aif", 2, 16, ZuAudioFile::kSample16},
        {"s24.aif", 16, 24, ZuAudioFile::kSample24},      {"f32.aif", 2, 32, ZuAudioFile::kSampleFloat},
    };
    // Mono at 8 bits makes 10007 bytes of data, an odd number, so chunk padding comes into play.
    constexpr int kFrames = 10007; // several conversion blocks and an odd data size
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto signal = testSignal(c.channels, kFrames);
        AudioFilePtr written = writeFile(c.name, c.channels, c.bits, signal);
        ASSERT_NE(written, nullptr);
        // A second object reads the file, so the values checked below come from the header on disk
        // and not from what the writer remembers.
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        ASSERT_TRUE(file->load());
        EXPECT_TRUE(file->isValid());
        EXPECT_EQ(file->channels(), c.channels);
        EXPECT_EQ(file->bitsPerSample(), c.bits);
        EXPECT_EQ(file->isFloat(), c.bits == 32);
        EXPECT_EQ(file->sampleRate(), kRate);
        EXPECT_EQ(file->frameCount(), kFrames);
        EXPECT_DOUBLE_EQ(file->length(), kFrames / kRate);
        // Asks for five frames more than there are. The read still succeeds, and those frames must
        // be 0 and no longer the filler.
        const auto back = readAll(*file, 5);
        for (int ch = 0; ch < c.channels; ++ch) {
            for (int i = 0; i < kFrames; ++i)
                ASSERT_EQ(back[size_t(ch)][size_t(i)], quantised(c.code, signal[size_t(ch)][size_t(i)]))
                    << "channel " << ch << " frame " << i;
            for (int i = kFrames; i < kFrames + 5; ++i)
                EXPECT_EQ(back[size_t(ch)][size_t(i)], 0.0f);
        }
    }
}

TEST_F(AudioFileTest, ReadsPastTheDataGiveSilenceAndNeverReadTheChunksAfterIt)
{
    // A data chunk of 8 frames followed by a chunk that is not audio.
    QByteArray data;
    // Samples 1000, 2000 up to 8000, so each value tells which frame it came from.
    for (int i = 0; i < 8; ++i)
        data += le16(quint32(1000 * (i + 1)));
    ASSERT_TRUE(writeBytes(path("tail.wav"),
                           riffWave(chunk("fmt ", waveFormat(1, 1, 8000, 16), false) + chunk("data", data, false)
                                    + chunk("LIST", QByteArray(64, '\x7f'), false))));
    ZuWaveFile file(path("tail.wav"), nullptr);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.frameCount(), 8);
    std::vector<float> out(10, -9.0f);
    float* channels[] = {out.data()};
    // Starts at frame 4 and asks for ten: four frames are left, 5000 to 8000, and six must be
    // silence. Had the following chunk been read as audio, its 0x7f7f samples would show as 32639
    // / 32768, almost full scale.
    EXPECT_TRUE(file.readFrames(channels, file.frameCount() - 4, 10, nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[size_t(i)], float(1000 * (5 + i)) / 32768.0f);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(out[size_t(i)], 0.0f) << i;
    // A start wholly beyond the end counts as a successful read of silence, whereas a negative
    // start or a closed file is an error.
    EXPECT_TRUE(file.readFrames(channels, 100, 3, nullptr));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FALSE(file.readFrames(channels, -1, 3, nullptr));
    file.close();
    EXPECT_FALSE(file.readFrames(channels, 0, 3, nullptr));
}

TEST_F(AudioFileTest, WritingLimitsSamplesInTheCallersBufferAndWritesFullScale)
{
    std::vector<std::vector<float>> signal = {{1.5f, -1.0f, -2.0f, 0.25f}};
    ZuWaveFile file(path("limit.wav"), nullptr);
    // The depth is left at its default, which the two-byte samples compared below show to be 16
    // bits.
    file.setChannels(1);
    file.setSampleRate(kRate);
    ASSERT_TRUE(file.createFile(path("limit.wav"), true, false));
    auto channelPointers = pointers(signal);
    ASSERT_TRUE(file.writeFrames(channelPointers.data(), 0, 4));
    // The limit is applied in place: after the call the caller's 1.5 is 1 and its -2 is -1. Code
    // that needs the unlimited samples later has to keep a copy.
    EXPECT_EQ(signal[0], (std::vector<float>{1.0f, -1.0f, -1.0f, 0.25f}));
    file.close();
    // The samples start after the 44-byte header. Both -1 and the limited -2 are stored as -32767,
    // and 0.25 * 32767 = 8191.75 is cut to 8191.
    EXPECT_EQ(readBytes(path("limit.wav")).mid(44), le16(32767) + le16(quint32(-32767)) + le16(quint32(-32767)) + le16(8191));
    ASSERT_TRUE(file.load());
    const auto back = readAll(file);
    EXPECT_EQ(back[0][1], -32767.0f / 32768.0f);
}

TEST_F(AudioFileTest, LongReadsAndShortReadsAcrossBlockBordersAgree)
{
    const auto signal = testSignal(6, 5000);
    writeFile("six.wav", 6, 24, signal);
    ZuWaveFile file(path("six.wav"), nullptr);
    ASSERT_TRUE(file.load());
    const auto whole = readAll(file);
    std::vector<std::vector<float>> pieces(6, std::vector<float>(5000));
    // The pieces grow as 1, 4, 13, 40 and so on to 3280, which brings the position to 4916; the
    // next step of 9841 is cut to the last 84 frames. Such uneven sizes put the borders at ever
    // different places.
    for (qint64 at = 0, step = 1; at < 5000; at += step, step = step * 3 + 1) {
        const qint64 n = std::min<qint64>(step, 5000 - at);
        // readFrames() fills each buffer from its beginning wherever the read starts in the file,
        // so the pointers are moved to the target position here.
        std::vector<float*> cursors;
        for (auto& channel : pieces)
            cursors.push_back(channel.data() + at);
        ASSERT_TRUE(file.readFrames(cursors.data(), at, n, nullptr));
    }
    EXPECT_EQ(pieces, whole);
}

// Seeks, continuing reads served from the read-ahead window and reads
// across its refills, in both formats and byte orders.
TEST_F(AudioFileTest, RandomReadsEqualTheSequentialRead)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
    };
    const Case cases[] = {{"r16.wav", 2, 16}, {"r24.aif", 3, 24}, {"r8.wav", 1, 8}, {"r32.aif", 2, 32}};
    constexpr int kFrames = 40009;
    constexpr int kReads = 3000;
    // Small reads, as a display or a scrubbing player asks, and a few large ones.
    const qint64 kSizes[] = {1, 7, 384, 1000, 4096, 9000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(writeFile(c.name, c.channels, c.bits, testSignal(c.channels, kFrames)), nullptr);
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        ASSERT_TRUE(file->load());
        // The reader's own full read is the reference, so this test judges positions and seeks;
        // the sample values themselves are checked by the format round trip.
        const auto whole = readAll(*file);
        // The seed follows from the case, 498 for the stereo 16-bit file, so a failing read comes
        // back with the same number on the next run.
        std::mt19937 random(uint32_t(c.bits * 31 + c.channels));
        std::vector<std::vector<float>> piece(size_t(c.channels));
        qint64 at = 0;
        for (int r = 0; r < kReads; ++r) {
            const qint64 n = kSizes[random() % std::size(kSizes)];
            // Half the reads continue the last one; the rest seek anywhere,
            // past the end included.
            if (random() % 2)
                at = qint64(random() % uint32_t(kFrames + 100));
            // Filled anew for every read, so samples left by the previous one can't hide a gap.
            for (auto& channel : piece)
                channel.assign(size_t(n), -9.0f);
            auto cursors = pointers(piece);
            ASSERT_TRUE(file->readFrames(cursors.data(), at, n, nullptr));
            for (int ch = 0; ch < c.channels; ++ch) {
                for (qint64 i = 0; i < n; ++i) {
                    const qint64 frame = at + i;
                    const float expected = frame < kFrames ? whole[size_t(ch)][size_t(frame)] : 0.0f;
                    ASSERT_EQ(piece[size_t(ch)][size_t(i)], expected) << "read " << r << " frame " << frame;
                }
            }
            // Wrapping a little beyond the end lets a continuing read start past the data too.
            // From 40000 a read of 1000 leads to 41000, which wraps at 40059 to frame 941.
            at = (at + n) % (kFrames + 50);
        }
    }
}

TEST_F(AudioFileTest, ReadProgressEndsAtOneOrStopsAtACancel)
{
    writeFile("progress.wav", 2, 16, testSignal(2, 20000));
    ZuWaveFile file(path("progress.wav"), nullptr);
    ASSERT_TRUE(file.load());
    std::vector<std::vector<float>> out(2, std::vector<float>(20000));
    auto channelPointers = pointers(out);

    Progress all;
    ASSERT_TRUE(file.readFrames(channelPointers.data(), 0, 20000, &all));
    // Two reports at least, so that the cancelling run below has one to let pass and one to stop
    // at.
    ASSERT_GE(all.fractions.size(), 2u);
    EXPECT_EQ(all.fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(all.fractions.begin(), all.fractions.end()));

    Progress cancelling;
    cancelling.cancelAfter = 1;
    // A cancelled read still returns true, so the result alone doesn't tell a caller that the
    // buffers were filled only in part.
    EXPECT_TRUE(file.readFrames(channelPointers.data(), 0, 20000, &cancelling));
    // Nothing may be reported after the cancel, and the closing 1.0 in particular must stay away.
    EXPECT_EQ(cancelling.fractions.size(), 2u);
    EXPECT_LT(cancelling.fractions.back(), 1.0);
}

TEST_F(AudioFileTest, FrameCountsAreExactAndADurationNeverDropsWrittenFrames)
{
    constexpr int kWritten = 3;
    ZuWaveFile file(path("exact.wav"), nullptr);
    file.setChannels(1);
    file.setSampleRate(kRate);
    ASSERT_TRUE(file.createFile(path("exact.wav"), true, false));
    auto signal = testSignal(1, kWritten, 0.5f);
    auto channelPointers = pointers(signal);
    ASSERT_TRUE(file.writeFrames(channelPointers.data(), 0, kWritten));
    EXPECT_EQ(file.frameCount(), kWritten);
    // As the recorder does: one frame less than written.
    file.setDuration(double(kWritten - 1) / kRate);
    // A duration of 2 frames is shorter than the 3 already written, so the written count wins.
    EXPECT_EQ(file.frameCount(), kWritten);
    file.setDuration(double(kWritten) / kRate);
    EXPECT_EQ(file.frameCount(), kWritten);
    file.close();
    // The header counts every frame: 3 frames of 2 bytes.
    const QByteArray bytesOnDisk = readBytes(path("exact.wav"));
    // Bytes 40 to 43 hold the size of the data chunk in a plain 44-byte WAV header, here 6.
    EXPECT_EQ(bytesOnDisk.mid(40, 4), le32(kWritten * 2));

    ZuWaveFile reader(path("exact.wav"), nullptr);
    ASSERT_TRUE(reader.load());
    EXPECT_EQ(reader.frameCount(), kWritten);
    // A duration made from a frame count gives it back.
    reader.setDuration(double(kWritten) / kRate);
    // The quotient is rounded to a double, so multiplied by the rate it may land just beside the
    // whole number; cutting it off instead of rounding could lose a frame.
    EXPECT_EQ(reader.frameCount(), kWritten);
}

TEST_F(AudioFileTest, AWriterRefusesToGrowPastTheFormatsSizeLimit)
{
    struct Case
    {
        const char* name;
        int bits;
        qint64 lastFrame; // the first frame past the limit
    };
    // Mono 16-bit: WAV data up to 4 GiB minus the header, AIFF up to 2 GiB.
    const Case cases[] = {{"big.wav", 16, (0xFFFFFFFFLL - 36) / 2}, {"big.aif", 16, (0x7FFFFFFFLL - 46) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        file->setChannels(1);
        file->setBitsPerSample(c.bits);
        ASSERT_TRUE(file->createFile(path(c.name), true, false));
        std::vector<std::vector<float>> one = {{0.5f}};
        auto channelPointers = pointers(one);
        // For WAV the frame is (4294967295 - 36) / 2 = 2147483629. Its two bytes end at data byte
        // 4294967260, and with the 36 header bytes that makes 4294967296, one more than a 32-bit
        // size can hold. The AIFF case passes 2147483647 by one in the same way.
        EXPECT_FALSE(file->writeFrames(channelPointers.data(), c.lastFrame, 1));
        // Here frame plus count, or the position in bytes, would overflow 64 bits, so the limit
        // must be tested without relying on that product.
        EXPECT_FALSE(file->writeFrames(channelPointers.data(), std::numeric_limits<qint64>::max(), 1));
        EXPECT_EQ(file->frameCount(), 0);
        // A duration can raise the frame count without any write, so updateHeader() has to check
        // the limit as well.
        file->setDuration(double(c.lastFrame + 1) / file->sampleRate());
        EXPECT_FALSE(file->updateHeader());
        // Possible because no frame was written: the count may go back to 0, and the header fits
        // again before the file is closed.
        file->setDuration(0);
        file->close();
        // The refused writes must not have moved the end of the file out to their position; no
        // more than a header may be left.
        EXPECT_LT(QFileInfo(path(c.name)).size(), 100);
    }
}

TEST_F(AudioFileTest, UnusableFormatsAreRefusedOnWritingAndTheFileIsRemoved)
{
    struct Case
    {
        const char* name;
        double rate;
        int channels;
        int bits;
    };
    // Each row spoils one value and keeps the others usable. 17 channels is one above the 16 that
    // the round trip writes, and NaN fails every comparison, so a range check must be phrased to
    // refuse it.
    const Case cases[] = {
        {"rate0.aif", 0.0, 2, 16},    {"rate-half.aif", 0.5, 2, 16}, {"rate2M.wav", 2e6, 2, 16},
        {"nan.wav", std::nan(""), 1, 16}, {"ch0.wav", kRate, 0, 16},  {"ch17.aif", kRate, 17, 16},
        {"bits0.wav", kRate, 2, 0},   {"bits12.aif", kRate, 2, 12},   {"bits64.wav", kRate, 2, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        file->setSampleRate(c.rate);
        file->setChannels(c.channels);
        file->setBitsPerSample(c.bits);
        // The setters report nothing; the format is judged here, and a refusal must leave neither
        // an open object nor a file behind.
        EXPECT_FALSE(file->createFile(path(c.name), true, false));
        EXPECT_FALSE(file->isOpen());
        EXPECT_FALSE(QFileInfo::exists(path(c.name)));
    }
}

TEST_F(AudioFileTest, ChunkRecordsCannotChangeOnceFramesAreWritten)
{
    ZuWaveFile file(path("chunks.wav"), nullptr);
    file.setChannels(1);
    ASSERT_TRUE(file.createFile(path("chunks.wav"), true, false));
    EXPECT_TRUE(file.addChunk(0x61626364, "abc", 3, true));
    // The same id replaces the record, even with another length, while the new id in the next call
    // adds one. That makes two records after three calls.
    EXPECT_TRUE(file.setChunk(0x61626364, "wxyz", 4));
    EXPECT_TRUE(file.setChunk(0x31323334, "12", 2));
    ASSERT_EQ(file.chunks().size(), 2);
    EXPECT_EQ(file.chunks()[0].data, QByteArray("wxyz"));
    std::vector<std::vector<float>> one = {{0.5f, 0.25f}};
    auto channelPointers = pointers(one);
    ASSERT_TRUE(file.writeFrames(channelPointers.data(), 0, 2));
    // The records are stored ahead of the samples, so a change in their size now would move data
    // already on disk.
    EXPECT_FALSE(file.addChunk(0x35363738, "5678", 4, true));
    EXPECT_FALSE(file.setChunk(0x61626364, "q", 1));
    EXPECT_EQ(file.chunks().size(), 2);
    file.close();

    ZuWaveFile reader(path("chunks.wav"), nullptr);
    ASSERT_TRUE(reader.load());
    // Each record takes 8 bytes of id and size plus its content: 8 + 4 = 12 and 8 + 2 = 10 after
    // the usual 44, so the samples start at byte 66.
    EXPECT_EQ(reader.dataOffset(), 44 + 12 + 10);
    const auto back = readAll(reader);
    EXPECT_EQ(back[0], (std::vector<float>{16383.0f / 32768.0f, 8191.0f / 32768.0f}));

    ZuAIFFFile aiff(path("chunks.aif"), nullptr);
    EXPECT_FALSE(aiff.addChunk(0x61626364, "abc", 3, false));
    EXPECT_TRUE(aiff.chunks().isEmpty());
}

// Walks one object through reading, closed, writing and reading again; each state refuses the
// calls of the other until close() is called.
TEST_F(AudioFileTest, OpeningStatesAreExclusive)
{
    writeFile("states.wav", 2, 16, testSignal(2, 100));
    ZuWaveFile file(path("states.wav"), nullptr);
    ASSERT_TRUE(file.load());
    EXPECT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isWriting());
    EXPECT_FALSE(file.openWrite()); // open for reading
    std::vector<std::vector<float>> buffer(2, std::vector<float>(10));
    auto channelPointers = pointers(buffer);
    EXPECT_FALSE(file.writeFrames(channelPointers.data(), 0, 10));
    file.close();

    // Writing replaces the file: it starts with no frames, and is read back
    // through the same object once closed.
    ASSERT_TRUE(file.openWrite());
    EXPECT_TRUE(file.isWriting());
    EXPECT_EQ(file.frameCount(), 0);
    EXPECT_FALSE(file.load());
    EXPECT_FALSE(file.readFrames(channelPointers.data(), 0, 10, nullptr));
    // After openWrite() the header is the caller's task and has to come before the frames. The
    // channels and depth are still those of the earlier load.
    ASSERT_TRUE(file.writeHeader());
    ASSERT_TRUE(file.writeFrames(channelPointers.data(), 0, 10));
    file.close();
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.frameCount(), 10);

    AudioFilePtr clone(file.clone());
    ASSERT_NE(clone, nullptr);
    // The copy of an open file is itself open for reading, with no load() needed.
    EXPECT_TRUE(clone->isOpen());
    EXPECT_EQ(clone->frameCount(), 10);
    EXPECT_EQ(clone->fileName(), file.fileName());

    ZuWaveFile missing(path("missing.wav"), nullptr);
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.isValid());
    // A file that can't be read has no picture: callers get null and must check for it.
    EXPECT_EQ(missing.overviewImage(), nullptr);
}

TEST_F(AudioFileTest, TheHeaderIsReadOnDemandAndTheImageMadeOnce)
{
    writeFile("lazy.aif", 2, 24, testSignal(2, 50));
    ZuAIFFFile file(path("lazy.aif"), nullptr);
    // Asking for validity reads the header by itself and closes the file again, so the frame count
    // is known without load().
    EXPECT_TRUE(file.isValid());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.frameCount(), 50);
    ZuMediaImage* image = file.overviewImage();
    ASSERT_NE(image, nullptr);
    // The image is kept by the file object: the second call gives the same pointer and not a new
    // image.
    EXPECT_EQ(file.mediaImage(), image);
    EXPECT_EQ(image->mediaFile(), &file);
}

TEST_F(AudioFileTest, AppendFromFillsTheGapAndCopiesExactFrames)
{
    // At 1000 frames a second a time in seconds maps straight to a frame, 0.25 to frame 250.
    constexpr int kRateInt = 1000;
    std::vector<std::vector<float>> ramp(1, std::vector<float>(kRateInt));
    for (int i = 0; i < kRateInt; ++i)
        ramp[0][size_t(i)] = float(i) / 2048.0f;
    writeFile("source.wav", 1, 16, ramp, kRateInt);
    AudioFilePtr source(ZuAudioFile::create(path("source.wav"), nullptr));

    // Never handed to appendFrom(), yet it must receive the progress text, so it has to exist
    // before the call.
    RecordingApplication application;
    ZuWaveFile target(path("target.wav"), nullptr);
    target.setSampleRate(48000); // taken from the source while empty
    ASSERT_TRUE(target.createFile(path("target.wav"), true, false));
    // The times are source start, gap and length: 500 silent frames, then source frames 250 to
    // 749, which makes 1000 in the target.
    ASSERT_TRUE(target.appendFrom(source.get(), 0.25, 0.5, 0.5));
    EXPECT_FALSE(source->isOpen()); // closed again, as it was
    EXPECT_EQ(target.sampleRate(), kRateInt);
    EXPECT_EQ(target.frameCount(), 1000);
    ASSERT_FALSE(application.texts.empty());
    EXPECT_EQ(application.texts.back(), QStringLiteral("Adding Audio File..."));
    target.close();

    ASSERT_TRUE(target.load());
    const auto back = readAll(target);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(back[0][size_t(i)], 0.0f) << i;
    // The samples pass through 16 bits twice, once into the source and once into the target, and
    // lose a little each time. Frame 250 is 250 / 2048, stored as 3999; read back and scaled again
    // it gives 3998.88 and is stored as 3998.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(back[0][size_t(500 + i)],
                  quantised(ZuAudioFile::kSample16, quantised(ZuAudioFile::kSample16, ramp[0][size_t(250 + i)])))
            << i;
}

TEST_F(AudioFileTest, AppendFromRefusesBadArgumentsAndMismatchedFormats)
{
    writeFile("mono.wav", 1, 16, testSignal(1, 100));
    writeFile("stereo.wav", 2, 16, testSignal(2, 100));
    AudioFilePtr mono(ZuAudioFile::create(path("mono.wav"), nullptr));
    AudioFilePtr stereo(ZuAudioFile::create(path("stereo.wav"), nullptr));
    ZuWaveFile target(path("t.wav"), nullptr);
    target.setSampleRate(kRate);
    EXPECT_FALSE(target.appendFrom(mono.get(), 0, 0, 0.001)); // not open for writing
    ASSERT_TRUE(target.createFile(path("t.wav"), true, false));
    EXPECT_FALSE(target.appendFrom(nullptr, 0, 0, 1));
    EXPECT_FALSE(target.appendFrom(mono.get(), 0, 0, 0));
    EXPECT_FALSE(target.appendFrom(mono.get(), -1, 0, 1));
    EXPECT_FALSE(target.appendFrom(mono.get(), 0, -1, 1));
    EXPECT_FALSE(target.appendFrom(mono.get(), 0, 601, 0.001)); // gap above 600 s
    // None of the refused calls may leave a gap or a frame behind, so the target still counts as
    // empty.
    EXPECT_EQ(target.frameCount(), 0);
    ASSERT_TRUE(target.appendFrom(mono.get(), 0, 0, 0.001));
    // The target now holds mono frames, so a stereo source no longer matches.
    EXPECT_FALSE(target.appendFrom(stereo.get(), 0, 0, 0.001));
}

TEST_F(AudioFileTest, NormalizeToScalesToFullScaleAndKeepsSilenceSilent)
{
    std::vector<std::vector<float>> quiet = {{0.25f, -0.125f, 0.0f}, {0.0f, 0.1f, -0.2f}};
    writeFile("quiet.aif", 2, 24, quiet);
    ZuAIFFFile file(path("quiet.aif"), nullptr);
    float peak = 0.0f;
    // The loudest sample of both channels is 0.25, so one factor of about 4 applies to all: -0.125
    // becomes -0.5 and the balance between the channels stays.
    ASSERT_TRUE(file.normalizeTo(path("loud.wav"), &peak));
    EXPECT_FALSE(file.isOpen());
    // The peak is measured on the stored samples: 0.25 was cut to 2097151 / 8388608 at 24 bits,
    // just below the value written.
    const float stored = quantised(ZuAudioFile::kSample24, 0.25f);
    EXPECT_EQ(peak, stored);
    ZuWaveFile loud(path("loud.wav"), nullptr);
    ASSERT_TRUE(loud.load());
    EXPECT_EQ(loud.bitsPerSample(), 24);
    EXPECT_EQ(loud.channels(), 2);
    EXPECT_EQ(loud.frameCount(), 3);
    const auto back = readAll(loud);
    // One 24-bit step is about 1.2e-7, so the tolerance leaves room for a few steps of rounding.
    EXPECT_NEAR(back[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(back[0][1], -0.5f, 1e-6);

    writeFile("silent.wav", 1, 16, {{0.0f, 0.0f}});
    ZuWaveFile silent(path("silent.wav"), nullptr);
    // With a peak of 0 there is no factor to scale by, and the samples must pass unchanged. The
    // variable still holds the peak of the file before, so the 0 below shows that it was set
    // again.
    ASSERT_TRUE(silent.normalizeTo(path("still.wav"), &peak));
    EXPECT_EQ(peak, 0.0f);
    ZuWaveFile still(path("still.wav"), nullptr);
    ASSERT_TRUE(still.load());
    EXPECT_EQ(readAll(still)[0], (std::vector<float>{0.0f, 0.0f}));

    ASSERT_TRUE(writeBytes(path("broken.wav"), "RIFF"));
    ZuWaveFile broken(path("broken.wav"), nullptr);
    // Four bytes hold no usable header, so the call fails and must not leave an output file.
    EXPECT_FALSE(broken.normalizeTo(path("none.wav"), &peak));
    EXPECT_FALSE(QFileInfo::exists(path("none.wav")));
}

} // namespace
