/*
 * Checks how ZuAudioImageFile builds, accepts, rebuilds and reads the peak file of an audio file.
 * The fixture's tests put a WAV into a temporary folder, open it, construct a peak object, which
 * starts a build by itself when no fitting file exists, and poll until that build ends. They then
 * look at the peak file on disk or at the columns that readPeaks() and computePeaks() fill. The
 * build pause is one setting shared by the whole class, so the fixture sets it to zero before a
 * test and puts the default back afterwards. Audio objects are held longer than the peak objects
 * made from them.
 */
#include "audio/files/mediafilereference.h"
#include "audio/files/zuaudioimagefile.h"
#include "audio/files/zuaudioimagefilethread.h"
#include "audio/files/zumediapool.h"
#include "audio/files/zuwavefile.h"
#include "audiofiletesting.h"
#include "support/testfilesizelimit.h"
#include "support/testwait.h"
#include "support/testwriteguard.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace orvanta::test;

namespace {

constexpr int kBuildWaitMs = 20000;
// readPeaks() takes points per second, so the zoom test divides this by the frames of a column:
// 48000 / 256 = 187.5.
constexpr double kRate = 48000.0;

struct PeakFileReleaser
{
    void operator()(ZuAudioImageFile* file) const { file->release(); }
};
using PeakFilePtr = std::unique_ptr<ZuAudioImageFile, PeakFileReleaser>;

// Planar silence with the given samples set: {channel, frame, value}.
struct Sample
{
    int channel;
    int frame;
    float value;
};
std::vector<std::vector<float>> signal(int channels, int frames, std::initializer_list<Sample> samples)
{
    std::vector<std::vector<float>> planar(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
    for (const Sample& s : samples)
        planar[size_t(s.channel)][size_t(s.frame)] = s.value;
    return planar;
}

// The bytes of a header as the file holds them.
QByteArray headerBytes(const ZuAudioImageFile::Header& header)
{
    // The file holds the header in big-endian order. Swapping a copy leaves the caller's header in
    // host order.
    ZuAudioImageFile::Header copy = header;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        ZuAudioImageFile::swapPeakHeader(copy);
    return QByteArray(reinterpret_cast<const char*>(&copy), sizeof copy);
}

using Header = ZuAudioImageFile::Header;

// A damage that changes the header of a good peak file.
std::function<QByteArray(const QByteArray&)> editedHeader(void (*change)(Header&))
{
    // The result reads the header into host order, applies the change and swaps it back, with the
    // blocks behind it untouched. The input must hold a whole header, as the copy does not look at
    // its length.
    return [change](const QByteArray& good) {
        Header header;
        std::memcpy(&header, good.constData(), sizeof header);
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            ZuAudioImageFile::swapPeakHeader(header);
        change(header);
        return headerBytes(header) + good.mid(ZuAudioImageFile::kHeaderSize);
    };
}

class AudioImageFileTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        ZuAudioImageFile::setBuildPauseMs(0);
    }
    void TearDown() override { ZuAudioImageFile::setBuildPauseMs(ZuAudioImageFile::kDefaultBuildPauseMs); }

    // A loaded audio file of the samples at the path.
    AudioFilePtr audio(const QString& name, const std::vector<std::vector<float>>& planar, int bits = 16)
    {
        EXPECT_TRUE(writeWave(path(name), planar, kRate, bits));
        AudioFilePtr file(ZuAudioFile::create(path(name), nullptr));
        EXPECT_TRUE(file && file->headerValid());
        return file;
    }

    // A peak file object, waited for until its first build is over.
    static PeakFilePtr peakFile(ZuAudioFile* file)
    {
        PeakFilePtr peaks(new ZuAudioImageFile(file));
        // The wait is for the end of the build, not its success, so tests of failing builds can
        // use it too.
        EXPECT_TRUE(spinUntil([&] { return !peaks->isBuilding(); }, kBuildWaitMs));
        return peaks;
    }
    static bool readyAfterBuild(ZuAudioImageFile* peaks)
    {
        // Both questions belong in one condition: isReady() may itself start a build when the file
        // does not fit, and polling has to go on until that one is over.
        return spinUntil([&] { return !peaks->isBuilding() && peaks->isReady(); }, kBuildWaitMs);
    }
};

TEST(PeakHeaderTest, ReadingRulesAcceptAndRefuseFields)
{
    struct Case
    {
        const char* name;
        void (*change)(Header&);
        bool accepted;
        bool acceptedWhenEmptyAllowed;
    };
    // Each row changes at most one field of a good header. A newer version or a longer header
    // passes, an older or shorter one fails. A complete mark of 999 passes with 1000 frames, while
    // 1000 is taken only under the rule that also lets zero frames through.
    const Case cases[] = {
        {"as written", [](Header&) {}, true, true},
        {"foreign magic", [](Header& h) { h.magic[3] = 'G'; }, false, false},
        {"old version", [](Header& h) { h.version = 99; }, false, false},
        {"newer version", [](Header& h) { h.version = 101; }, true, true},
        {"short header", [](Header& h) { h.headerSize = 63; }, false, false},
        {"longer header", [](Header& h) { h.headerSize = 128; }, true, true},
        {"no channels", [](Header& h) { h.channels = 0; }, false, false},
        {"no frames", [](Header& h) { h.frames = 0; }, false, true},
        {"512 frames a block", [](Header& h) { h.blockFrames = 512; }, false, false},
        {"complete mark below frames", [](Header& h) { h.completeMark = 999; }, true, true},
        {"complete mark at frames", [](Header& h) { h.completeMark = 1000; }, false, true},
        {"frames above 2^31", [](Header& h) { h.frames = 0x90000000u; }, true, true},
    };
    for (const Case& c : cases) {
        Header header = ZuAudioImageFile::makePeakHeader();
        header.frames = 1000;
        c.change(header);
        EXPECT_EQ(ZuAudioImageFile::checkPeakHeader(header, false), c.accepted) << c.name;
        EXPECT_EQ(ZuAudioImageFile::checkPeakHeader(header, true), c.acceptedWhenEmptyAllowed) << c.name;
    }
}

TEST_F(AudioImageFileTest, NamesThePeakFileAfterTheWholeAudioName)
{
    // The dot in the folder name is there for p.x/f: the file name has no suffix, and a search for
    // the last dot over the whole path would stop in the folder part.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("p.x")));
    struct Case
    {
        const char* audio;
        const char* peak;
    };
    const Case cases[] = {
        {"take.wav", "take.wav.peak"},
        {"take.aif", "take.aif.peak"},
        {"p.x/f.wav", "p.x/f.wav.peak"},
        {"p.x/f", "p.x/f.peak"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeWave(path(c.audio), signal(1, 10, {}), kRate, 16)) << c.audio;
        // The reader is made directly, as create() goes by the name and the bytes here are WAV
        // even in take.aif.
        AudioFilePtr file(new ZuWaveFile(path(c.audio), nullptr));
        PeakFilePtr peaks = peakFile(file.get());
        EXPECT_TRUE(peaks->setPeakFileName()) << c.audio;
        EXPECT_EQ(peaks->fileName(), path(c.peak)) << c.audio;
    }
}

TEST_F(AudioImageFileTest, WritesBlocksOfTheLargestAndSmallestSampleOfEachChannel)
{
    // Frames 0..255 are the first block, 256..299 the second; the rest of
    // the second block counts as silence.
    AudioFilePtr file = audio("mono.wav", signal(1, 300, {{0, 3, 1.0f}, {0, 7, -1.0f}, {0, 280, 0.5f},
                                                           {0, 290, -0.25f}}),
                              32);
    PeakFilePtr peaks = peakFile(file.get());
    ASSERT_TRUE(peaks->isReady());
    ZuAudioImageFile::Header header = ZuAudioImageFile::makePeakHeader();
    header.frames = 300;
    // Each block is two bytes per channel: the largest sample, then the size of the smallest. The
    // values fit 256 steps per full scale held at 255: 1.0 and -1.0 give 255, 0.5 gives 128 and
    // -0.25 gives 64.
    const QByteArray expected = headerBytes(header) + bytes({255, 255, 128, 64});
    EXPECT_EQ(readBytes(path("mono.wav.peak")), expected);
}

TEST_F(AudioImageFileTest, FileSizesFollowTheChunksAndTheSizeRule)
{
    struct Case
    {
        const char* name;
        int channels;
        int frames;
        qint64 fileSize;
        qint64 required;
    };
    // The file size counts the blocks written, the required size only complete blocks of 256
    // frames. For 20000 stereo frames that is 64 + 128 * 4 = 576 against 64 + 78 * 4 = 376. The
    // short file is not filled up to a chunk: 300 mono frames make two blocks, 64 + 2 * 2 = 68,
    // and its one complete block needs 66.
    const Case cases[] = {
        // Two chunks of 64 blocks: 15 with data, 49 of zeros in the second.
        {"stereo.wav", 2, 20000, 576, 376},
        {"short.wav", 1, 300, 68, 66},
        {"one-chunk.wav", 2, 16384, 64 + 256, 64 + 256},
    };
    for (const Case& c : cases) {
        AudioFilePtr file = audio(c.name, testSignal(c.channels, c.frames, 0.5f));
        PeakFilePtr peaks = peakFile(file.get());
        EXPECT_TRUE(peaks->isReady()) << c.name;
        EXPECT_EQ(QFileInfo(peaks->fileName()).size(), c.fileSize) << c.name;
        EXPECT_EQ(ZuAudioImageFile::requiredFileSize(c.frames, c.channels), c.required) << c.name;
    }
}

TEST_F(AudioImageFileTest, DamagedOrStalePeakFilesAreRebuilt)
{
    struct Case
    {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
    };
    // 375 is one byte below the required 376. With one channel or 19999 frames in the header the
    // file is still long enough (19999 / 256 gives 78 as well), so it takes the comparison with
    // the audio to refuse it.
    const Case cases[] = {
        {"truncated below the size rule", [](const QByteArray& good) { return good.left(375); }},
        {"truncated header", [](const QByteArray& good) { return good.left(40); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"foreign magic", editedHeader([](Header& h) { std::memcpy(h.magic, "RIFF", 4); })},
        {"512 frames a block", editedHeader([](Header& h) { h.blockFrames = 512; })},
        {"other channel count", editedHeader([](Header& h) { h.channels = 1; })},
        {"other frame count", editedHeader([](Header& h) { h.frames = 19999; })},
    };
    ASSERT_TRUE(writeWave(path("take.wav"), testSignal(2, 20000, 0.8f), kRate, 16));
    QByteArray good;
    {
        AudioFilePtr file(ZuAudioFile::create(path("take.wav"), nullptr));
        PeakFilePtr peaks = peakFile(file.get());
        ASSERT_TRUE(peaks->isReady());
        good = readBytes(peaks->fileName());
    }
    ASSERT_EQ(good.size(), 576);
    for (const Case& c : cases) {
        ASSERT_TRUE(writeBytes(path("take.wav.peak"), c.damage(good))) << c.name;
        AudioFilePtr file(ZuAudioFile::create(path("take.wav"), nullptr));
        PeakFilePtr peaks(new ZuAudioImageFile(file.get()));
        EXPECT_TRUE(readyAfterBuild(peaks.get())) << c.name;
        EXPECT_EQ(readBytes(path("take.wav.peak")), good) << c.name;
    }
}

TEST_F(AudioImageFileTest, APeakFileCutAfterItWasAcceptedIsRebuilt)
{
    AudioFilePtr file = audio("take.wav", testSignal(2, 20000, 0.8f));
    PeakFilePtr peaks = peakFile(file.get());
    ASSERT_TRUE(peaks->isReady());
    const QByteArray good = readBytes(peaks->fileName());
    // A hundred bytes keep the 64-byte header whole; what gives the cut away is the size.
    ASSERT_TRUE(writeBytes(peaks->fileName(), good.left(100)));
    // No build() call follows: asking isReady() has to notice the cut and start the rebuild.
    EXPECT_FALSE(peaks->isReady());
    EXPECT_TRUE(readyAfterBuild(peaks.get()));
    EXPECT_EQ(readBytes(peaks->fileName()), good);
}

TEST_F(AudioImageFileTest, ABuildThatLeavesNoFittingFileIsNotRepeated)
{
    // The object keeps the header it read; the file on disk gets longer, so
    // every build describes other audio than the object's.
    AudioFilePtr file = audio("grown.wav", testSignal(1, 1000, 0.5f));
    ASSERT_TRUE(writeWave(path("grown.wav"), testSignal(1, 3000, 0.5f), kRate, 16));
    PeakFilePtr peaks = peakFile(file.get());
    EXPECT_TRUE(QFileInfo::exists(peaks->fileName()));
    // If the failed fit were not remembered, each isReady() would start a build again and
    // isBuilding() would turn true.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(peaks->isReady());
        EXPECT_FALSE(peaks->isBuilding());
    }
    // An audio file without a reader for its name fails at once, also once.
    ASSERT_TRUE(writeWave(path("noname"), testSignal(1, 1000, 0.5f), kRate, 16));
    AudioFilePtr unnamed(new ZuWaveFile(path("noname"), nullptr));
    PeakFilePtr none = peakFile(unnamed.get());
    EXPECT_FALSE(none->isReady());
    EXPECT_FALSE(none->isBuilding());
    EXPECT_FALSE(QFileInfo::exists(none->fileName()));
    // Asked for explicitly, it tries again.
    EXPECT_TRUE(none->build());
    EXPECT_TRUE(spinUntil([&] { return !none->isBuilding(); }, kBuildWaitMs));
    EXPECT_FALSE(none->isReady());
}

TEST_F(AudioImageFileTest, AFinishedBuildIsReadyAsSoonAsItStopsBuilding)
{
    // The builder lets go of its path before its thread has ended: a reader
    // asking in that moment must see the finished file, not a running build.
    constexpr int kRounds = 1000;
    AudioFilePtr file = audio("short.wav", testSignal(2, 1000, 0.5f));
    PeakFilePtr peaks = peakFile(file.get());
    for (int round = 0; round < kRounds; ++round) {
        // Without the old file, readiness can come from the new build only. The moment in question
        // is short, which is why the round is repeated a thousand times.
        ASSERT_TRUE(QFile::remove(peaks->fileName()));
        ASSERT_TRUE(peaks->build());
        ASSERT_TRUE(spinUntil([&] { return !peaks->isBuilding(); }, kBuildWaitMs));
        ASSERT_TRUE(peaks->isReady()) << "round " << round;
    }
}

TEST_F(AudioImageFileTest, OneBuilderPerPathAtATime)
{
    // The pause of zero set in SetUp() could let the first build end before the second object
    // asks.
    ZuAudioImageFile::setBuildPauseMs(ZuAudioImageFile::kDefaultBuildPauseMs);
    // Sixty chunks: the first build runs for over a second.
    AudioFilePtr first = audio("long.wav", testSignal(1, 60 * int(ZuAudioImageFile::kBuildChunkFrames), 0.5f));
    AudioFilePtr second(ZuAudioFile::create(path("long.wav"), nullptr));
    auto* building = new ZuAudioImageFile(first.get());
    PeakFilePtr waiting(new ZuAudioImageFile(second.get()));
    // The second object reports building although the running build belongs to the first: the path
    // counts, not the object.
    EXPECT_TRUE(waiting->isBuilding());
    EXPECT_FALSE(waiting->isReady());
    // The first builder is stopped; its unfinished file is not kept.
    building->release();
    // There is no wait before this check, so release() must have stopped the builder and removed
    // its file when it returns.
    EXPECT_FALSE(QFileInfo::exists(waiting->fileName()));
    ZuAudioImageFile::setBuildPauseMs(0);
    // With the path free again, this question starts the second object's own build.
    EXPECT_FALSE(waiting->isReady());
    EXPECT_TRUE(readyAfterBuild(waiting.get()));
}

TEST_F(AudioImageFileTest, ReadsAreLeftOutOfTheMediaPool)
{
    ZuMediaPool* pool = new ZuMediaPool(nullptr);
    {
        AudioFilePtr file = audio("pooled.wav", testSignal(2, 5000, 0.5f));
        PeakFilePtr peaks = peakFile(file.get());
        ASSERT_TRUE(peaks->isReady());
        QByteArray left(2 * 10, '\0');
        QByteArray right(2 * 10, '\0');
        char* columns[] = {left.data(), right.data()};
        EXPECT_TRUE(peaks->computePeaks(0.0, 1000.0, 10, columns, 2, 10));
        MediaFileReference* entry = pool->findReference(file.get());
        ASSERT_NE(entry, nullptr);
        // The build and computePeaks() read the same audio; the readers they use must not show up
        // beside the test's own file.
        EXPECT_EQ(entry->files(), QList<ZuMediaFile*>{file.get()});
        pool->removeFile(file.get());
    }
    pool->release();
}

TEST_F(AudioImageFileTest, AnUnwritableAudioFolderSendsThePeakFileToTheCache)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("shipped")));
    const QString audioPath = path("shipped/take.wav");
    ASSERT_TRUE(writeWave(audioPath, testSignal(2, 3000, 0.5f), kRate, 16));
    WriteGuard guard(path("shipped"), path("shipped"));
    // A process with enough rights can write in spite of the guard; the test is then skipped, not
    // failed.
    if (!guard.active() || QFileInfo(path("shipped")).isWritable())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    AudioFilePtr file(ZuAudioFile::create(audioPath, nullptr));
    PeakFilePtr peaks(new ZuAudioImageFile(file.get()));
    EXPECT_TRUE(readyAfterBuild(peaks.get()));
    // The cache name is the SHA-1 of the absolute path, 40 hex digits, so two files called
    // take.wav in different folders do not share a peak file.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(audioPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/peaks/") + hash + ".peak";
    EXPECT_EQ(peaks->fileName(), expected);
    EXPECT_TRUE(QFileInfo::exists(expected));
    EXPECT_FALSE(QFileInfo::exists(audioPath + ".peak"));
    // The places a peak file of the audio may lie, as a deletion looks for them.
    EXPECT_EQ(ZuAudioImageFile::peakFilePaths(audioPath), (QStringList{audioPath + ".peak", expected}));
}

// A file size limit stands in for a full disk: a build the disk refuses
// leaves no peak file, whether the file fits Qt's 16 KiB write buffer or not,
// and a build with room again makes it.
TEST_F(AudioImageFileTest, ABuildTheDiskRefusesLeavesNoPeakFile)
{
    // The room holds the header and a part of the blocks in both cases. 576 bytes stay in the
    // write buffer until it is flushed, so the refusal comes late; 64 + 80 * 256 = 20544 bytes
    // pass 16384 and meet the limit while blocks are still being written.
    const struct
    {
        const char* name;
        int channels;
        int frames;
        rlim_t room;
        qint64 peakBytes;
    } cases[] = {
        {"below the write buffer", 2, 20000, 100, 576},
        {"above the write buffer", 2, 80 * int(ZuAudioImageFile::kBuildChunkFrames), 8 * 1024, 64 + 80 * 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFilePtr file = audio(QStringLiteral("%1.wav").arg(c.frames), testSignal(c.channels, c.frames, 0.5f));
        PeakFilePtr peaks;
        {
            FileSizeLimit full(c.room);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            // peakFile() returns after the build is over, so the limit holds for all of it.
            peaks = peakFile(file.get());
        }
        EXPECT_FALSE(peaks->isReady());
        EXPECT_FALSE(QFileInfo::exists(peaks->fileName()));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("%1.wav").arg(c.frames)})
            << "something was left beside the audio";

        // A failed build is not repeated by isReady(), hence the explicit call.
        EXPECT_TRUE(peaks->build());
        EXPECT_TRUE(readyAfterBuild(peaks.get()));
        EXPECT_EQ(QFileInfo(peaks->fileName()).size(), c.peakBytes);
        // The folder is emptied so that the next case's listing holds nothing but its own audio.
        ASSERT_TRUE(QFile::remove(peaks->fileName()));
        peaks.reset();
        file.reset();
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("%1.wav").arg(c.frames))));
    }
}

TEST_F(AudioImageFileTest, CoarseZoomReadsBlocksAndFineZoomReadsTheAudio)
{
    // Blocks 0..7 of a mono file: one loud sample in blocks 1 and 6.
    AudioFilePtr file = audio("zoom.wav", signal(1, 8 * 256, {{0, 300, 0.5f}, {0, 1600, -0.75f}}), 32);
    PeakFilePtr peaks = peakFile(file.get());
    ASSERT_TRUE(peaks->isReady());
    struct Case
    {
        const char* name;
        double framesPerPixel;
        int count;
        QByteArray expected;
    };
    // Frame 300 lies in block 1 and frame 1600 in block 6. From blocks, -0.75 gives 0.75 * 256 =
    // 192; from the audio, 0.5 gives 0.5 * 255 = 127.5, cut to 127.
    const Case cases[] = {
        // Four blocks make one column: blocks 0-3, 4-7.
        {"1024 frames a pixel", 1024, 2, bytes({128, 0, 0, 192})},
        {"256 frames a pixel", 256, 8, bytes({0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 0, 0})},
        // Straight from the audio, 255 per full scale.
        {"128 frames a pixel", 128, 4, bytes({0, 0, 0, 0, 127, 0, 0, 0})},
        {"more columns than blocks", 1024, 3, bytes({128, 0, 0, 192, 7, 7})},
    };
    for (const Case& c : cases) {
        // The 7 marks bytes that were not written, which a zero could not: the last case leaves
        // its third column alone and still succeeds.
        QByteArray columns(c.count * 2, char(7));
        char* channels[] = {columns.data()};
        EXPECT_TRUE(peaks->readPeaks(0.0, kRate / c.framesPerPixel, c.count, channels, 1, c.count)) << c.name;
        EXPECT_EQ(columns, c.expected) << c.name;
    }
    // Fine zoom over the loud negative sample, from 1536 frames on.
    QByteArray columns(4, '\0');
    char* channels[] = {columns.data()};
    // Each column covers 64 frames, so frame 1600 is the first of the second column; 0.75 * 255 =
    // 191.25 is cut to 191.
    EXPECT_TRUE(peaks->readPeaks(1536.0 / kRate, kRate / 64.0, 2, channels, 1, 2));
    EXPECT_EQ(columns, bytes({0, 0, 0, 191}));
}

TEST_F(AudioImageFileTest, RequestsThatDoNotFitTheCallersColumnsAreRefused)
{
    AudioFilePtr file = audio("refuse.wav", testSignal(2, 4096, 0.5f));
    PeakFilePtr peaks = peakFile(file.get());
    ASSERT_TRUE(peaks->isReady());
    QByteArray left(20, char(7));
    QByteArray right(20, char(7));
    char* both[] = {left.data(), right.data()};
    char* missing[] = {left.data(), nullptr};
    // Comparing NaN with <= gives false, so a test for zero or less alone would let it through.
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        double start;
        double pps;
        int count;
        char** peaks;
        int channels;
        int columns;
    };
    // At 100 points per second a point covers 480 frames and the blocks serve the request; at
    // 48000 it covers one and the audio is read. The start at 1.0 second lies past the end, as
    // 4096 frames last about 0.085 seconds.
    const Case cases[] = {
        {"no points per second", 0.0, 0.0, 10, both, 2, 10},
        {"negative points per second", 0.0, -100.0, 10, both, 2, 10},
        {"points per second not a number", 0.0, nan, 10, both, 2, 10},
        {"count above the columns", 0.0, 100.0, 11, both, 2, 10},
        {"negative count", 0.0, 100.0, -1, both, 2, 10},
        {"no arrays", 0.0, 100.0, 10, nullptr, 2, 10},
        {"a missing channel array", 0.0, 100.0, 10, missing, 2, 10},
        {"fewer channels than the file", 0.0, 100.0, 10, both, 1, 10},
        {"negative start", -1.0, 100.0, 10, both, 2, 10},
        {"start past the blocks", 1.0, 100.0, 10, both, 2, 10},
        {"fine zoom, count above the columns", 0.0, 48000.0, 11, both, 2, 10},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(peaks->readPeaks(c.start, c.pps, c.count, c.peaks, c.channels, c.columns)) << c.name;
        EXPECT_EQ(left, QByteArray(20, char(7))) << c.name;
        EXPECT_EQ(right, QByteArray(20, char(7))) << c.name;
    }
    EXPECT_FALSE(peaks->computePeaks(0.0, 0.0, 10, both, 2, 10));
    EXPECT_FALSE(peaks->computePeaks(0.0, 48000.0, 11, both, 2, 10));
}

TEST_F(AudioImageFileTest, ComputedPeaksOfSamplesAboveFullScaleStayAtFullScale)
{
    // A float file whose samples go past full scale, written byte by byte.
    QByteArray data;
    for (float v : {1.5f, -2.0f, 0.25f, -0.5f}) {
        quint32 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        data += le32(bits);
    }
    ASSERT_TRUE(writeBytes(path("loud.wav"), riffWave(chunk("fmt ", waveFormat(3, 1, 48000, 32), false)
                                                      + chunk("data", data, false))));
    AudioFilePtr file(ZuAudioFile::create(path("loud.wav"), nullptr));
    PeakFilePtr peaks = peakFile(file.get());
    QByteArray columns(4, '\0');
    char* channels[] = {columns.data()};
    // Two frames make a column. 1.5 and -2.0 are held at 255, while 0.25 * 255 = 63.75 and 0.5 *
    // 255 = 127.5 are cut to 63 and 127.
    EXPECT_TRUE(peaks->computePeaks(0.0, 24000.0, 2, channels, 1, 2));
    EXPECT_EQ(columns, bytes({255, 255, 63, 127}));
}

} // namespace
