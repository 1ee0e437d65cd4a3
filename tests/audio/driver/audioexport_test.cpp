/*
 * Exports ranges of a small audio graph to files and checks the file, the progress reports, the
 * number of renders and the state left behind. The fixture sends a position-dependent pattern
 * through a track with a volume and a gain insert to the mixer's output bus, and exportRange hands
 * that bus to exportAudio. The transport steers the source through positionChanged, so a wrong
 * start shows up as wrong samples. The source's list of positions is shared by render and test
 * code, and tests clear it where earlier renders would spoil a count. Failures are provoked with
 * bad ranges, unusable targets, unwritable folders, size limits and cancels.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiodecoder.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioformat.h"
#include "audio/izutransporttask.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioclock.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zutestaudio.h"
#include "audio/zutestaudiosys.h"
#include "audio/zutestgain.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "support/testfilesizelimit.h"
#include "support/testwriteguard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using orvanta::test::FileSizeLimit;
using orvanta::test::WriteGuard;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChannels = 2;
// Neither this volume nor the insert gain is 1, so an export that skipped the channel volume or
// the insert would differ from the online render.
constexpr double kVolume = 0.5;
constexpr float kInsertGain = 0.75f;
constexpr int kSettleBlocks = 4;
// Has to exceed the longest range used here, or render counts would be cut short: 10 s at 48 kHz
// is 480000 frames, or 1875 blocks of 256.
constexpr int kMaxRenders = 4096;
// A prime that shares no factor with the block size, so a block that is skipped or rendered twice
// changes the samples instead of landing on the same values again.
constexpr int kPattern = 997;
// Room for the header and a few blocks.
constexpr rlim_t kFullDiskBytes = 64 * 1024;
// Less than a short export that fits Qt's 16 KiB write buffer.
constexpr rlim_t kSmallDiskBytes = 4 * 1024;

const QString kStarted = QStringLiteral("Export Audio...");
const QString kSucceeded = QStringLiteral("Export Audio succeeded.");
const QString kAborted = QStringLiteral("Export Audio aborted.");

// A player stand-in: follows the transport's locates and plays a pattern
// from there, one block per render, noting the transport's position at
// each render.
class CursorSource : public ZuAudioProcess, public IZuTransportTask
{
public:
    CursorSource()
    {
        setBusType(kBusTypeStereo, kChannels);
        // Reserved up front so that process can append without allocating on the audio thread.
        positions.reserve(kMaxRenders);
    }

    // Audio thread.
    bool process() override
    {
        // When there is nothing to process, cursor must stay where it is: advancing it here would
        // skip a block of the pattern and note an extra render.
        if (!needsProcessing())
            return hasOutput();
        ZuAudioBuffer* out = output();
        const int frames = out->frameCount();
        for (int c = 0; c < out->channelCount(); ++c) {
            float* samples = out->channel(c);
            // The right channel is the left one negated, so swapped or duplicated channels cannot
            // pass for correct ones.
            const float sign = c == 0 ? 1.0f : -1.0f;
            // The sample depends on the absolute frame alone: frame 60000 gives 60000 % 997 = 180,
            // and 180 / 1994 is about 0.0903. Values stay below 0.5 in magnitude, which keeps
            // clear of full scale.
            for (int i = 0; i < frames; ++i)
                samples[i] = sign * float((cursor + i) % kPattern) / float(2 * kPattern);
        }
        cursor += frames;
        // Stops noting at the reserved capacity instead of growing the vector, so a very long
        // render loses entries but does not allocate.
        if (positions.size() < positions.capacity())
            positions.push_back(ZuTransport::instance()->position());
        return finishProcessing(true);
    }

    // Rounds to the nearest frame, with an exact half going down. Plain truncation would lose a
    // frame whenever the product lands just under a whole number; 1.25 s gives frame 60000.
    void positionChanged(double seconds) override { cursor = qint64(seconds * kRate + 0.4999999999); }

    // Next frame to render. Locates overwrite it and process moves it on by one block.
    qint64 cursor = 0;
    std::vector<double> positions;
};

// Notes every report; answers a cancel from the report cancelAt on.
class RecordingApplication : public ZuApplication
{
public:
    bool progress(double fraction, const QString& text) override
    {
        reports.emplace_back(fraction, text);
        // Compares with the count after adding this report, so cancelAt = 2 lets the first report
        // pass and cancels from the second one on. Zero means that no cancel is ever asked for.
        return cancelAt > 0 && int(reports.size()) >= cancelAt;
    }
    void setCancelRequest(bool cancel) override
    {
        // Counts just the calls that clear the request, then lets the base class act as usual.
        cancelResets += cancel ? 0 : 1;
        ZuApplication::setCancelRequest(cancel);
    }
    std::vector<std::pair<double, QString>> reports;
    int cancelAt = 0;
    int cancelResets = 0;
};

// A stereo export in this format keeps the rendered floats, so samples can be compared for
// equality without allowing for an integer conversion.
ZuAudioFormat floatTarget(double rate = kRate)
{
    ZuAudioFormat format;
    format.container = ZuAudioFormat::kWave;
    format.setSampleRate(rate);
    format.setSampleFormat(ZuAudioFile::kSampleFloat);
    return format;
}

// The frames of a file, channel by channel; empty when it does not read.
std::vector<std::vector<float>> readFile(const QString& path, ZuAudioFormat* format = nullptr)
{
    std::unique_ptr<ZuAudioDecoder> decoder(ZuAudioDecoder::create(path, kBlock));
    const ZuAudioFormat* read = decoder ? decoder->open() : nullptr;
    if (!read)
        return {};
    if (format)
        *format = *read;
    // A readable file without frames still yields one empty vector per channel, which callers can
    // tell from the wholly empty result of a failed read.
    std::vector<std::vector<float>> samples(size_t(read->channels), std::vector<float>(size_t(read->frames)));
    // Reads at most one block at a time, the size the decoder was created with, and moves the
    // write pointers on by what was really delivered. A short read is therefore fine; the last
    // request is cut to the frames that remain.
    for (qint64 done = 0; done < read->frames;) {
        std::vector<float*> pointers;
        for (auto& channel : samples)
            pointers.push_back(channel.data() + done);
        const unsigned frames = decoder->read(pointers.data(), unsigned(std::min<qint64>(kBlock, read->frames - done)));
        // No frames before the announced end means a truncated or damaged file. Returning here
        // also keeps the loop from running forever.
        if (frames == 0)
            return {};
        done += frames;
    }
    return samples;
}

// Tone-like source, track channel with a gain insert, "Stereo Out", the
// device's output bus: what the export renders.
class AudioExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        system = std::make_unique<ZuTestAudioSys>();
        system->loadBlankSettings();
        // Set before resume, so that the graph starts with this block size; the last assertion of
        // SetUp checks that it reached the bus.
        system->testDevice()->setBufferSizeForTest(kBlock);
        system->resume();
        transport = new ZuTransport;
        // The clock the stand-alone audio system gives the transport.
        transport->setClock(new ZuAudioClock(system->device()));
        mixer = new ZuAudioMixer(nullptr);
        mixer->createDefaultOutput();
        bus = qobject_cast<ZuAudioProcess*>(mixer->outputBus());
        ASSERT_NE(bus, nullptr);
        track = mixer->createChannel(ZuAudioChannel::kTypeAudioTrack, nullptr);
        track->valueById(ZuAudioChannel::VolumeId)->setValue(kVolume);
        source = std::make_unique<CursorSource>();
        gain = std::make_unique<ZuTestGain>(kInsertGain);
        // The fixture owns the insert through gain, so the track must not delete it as well.
        track->setDeletesInserts(false);
        track->setInsert(gain.get(), 0);
        track->addSource(source.get());
        track->attach();
        // Registers the source for locates. Without this its cursor would run on from wherever the
        // last render ended, whatever start the export asks for.
        transport->addTask(source.get());
        ASSERT_EQ(bus->output()->frameCount(), kBlock);
    }
    void TearDown() override
    {
        // The transport and the track hold plain pointers to the source and the insert, so both
        // are detached before those objects go. The audio system goes last because the transport's
        // clock was made from its device.
        transport->removeTask(source.get());
        track->removeAllInserts(false);
        track->removeAllSources(-1);
        mixer->release();
        transport->release();
        gain.reset();
        source.reset();
        system.reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    bool exportRange(const QString& file, double from, double to, ZuApplication* application = nullptr,
                     const ZuAudioFormat& target = floatTarget())
    {
        return system->exportAudio(mixer, transport, application, bus, file, target, from, to);
    }

    // Runs a few driver blocks so that gains still moving towards their set values arrive there. A
    // comparison sample by sample needs both renders to start from steady gains. The positions
    // noted on the way are dropped.
    void settleGains()
    {
        for (int i = 0; i < kSettleBlocks; ++i)
            system->testDevice()->runBlock();
        source->positions.clear();
    }

    // What an export has to leave behind however it ended: a stopped transport at 0, no longer
    // offline, and an audio system with no suspend left unbalanced.
    void expectTransportRewound()
    {
        EXPECT_FALSE(transport->isRunning());
        EXPECT_FALSE(transport->isOffline());
        EXPECT_EQ(transport->position(), 0.0);
        EXPECT_EQ(system->suspendDepth(), 0);
    }

    // Each test has a fixture of its own and so a new, empty folder, which is what makes the
    // checks for leftover files meaningful.
    QTemporaryDir dir;
    std::unique_ptr<ZuTestAudioSys> system;
    ZuTransport* transport = nullptr;
    ZuAudioMixer* mixer = nullptr;
    ZuAudioProcess* bus = nullptr;
    ZuAudioChannel* track = nullptr;
    std::unique_ptr<CursorSource> source;
    std::unique_ptr<ZuTestGain> gain;
};

TEST_F(AudioExportTest, framesAndBlocksOfARange)
{
    const double block = kBlock / kRate;
    struct Case
    {
        const char* name;
        double from;
        double to;
        bool result;
        qint64 frames;
        int renders;
    };
    // The frame count follows the range while renders are whole blocks: 1.5 blocks give 384 frames
    // from 2 renders. Half a frame rounds to a file with no frames, yet still costs one render and
    // counts as a success.
    const Case cases[] = {
        {"from = to", 2.0, 2.0, false, 0, 0},
        {"reversed", 2.0, 1.0, false, 0, 0},
        {"not finite", 0.0, INFINITY, false, 0, 0},
        {"one and a half blocks", 2.0, 2.0 + 1.5 * block, true, kBlock + kBlock / 2, 2},
        {"three blocks from 0", 0.0, 3 * block, true, 3 * kBlock, 3},
        {"less than a frame", 1.0, 1.0 + 0.5 / kRate, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("range.wav"));
        // The cases share one file name, so a file from the case before would hide a refused
        // export that wrongly left one.
        QFile::remove(file);
        source->positions.clear();
        RecordingApplication application;
        EXPECT_EQ(exportRange(file, c.from, c.to, &application), c.result);
        EXPECT_EQ(source->positions.size(), size_t(c.renders));
        expectTransportRewound();
        // A range that is empty, reversed or endless is turned down before any report, render or
        // file.
        if (!c.result) {
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_TRUE(application.reports.empty());
            continue;
        }
        ZuAudioFormat format;
        const auto samples = readFile(file, &format);
        EXPECT_EQ(format.frames, c.frames);
        EXPECT_EQ(format.sampleRate, kRate);
        EXPECT_EQ(format.channels, kChannels);
        // The transport starts at the range and moves by whole blocks.
        for (size_t i = 0; i < source->positions.size(); ++i)
            EXPECT_NEAR(source->positions[i], c.from + double(i) * block, 1e-9) << "render " << i;
        ASSERT_FALSE(application.reports.empty());
        EXPECT_EQ(application.reports.back(), std::make_pair(0.0, kSucceeded));
    }
}

TEST_F(AudioExportTest, theFileTakesTheTargetsTypeRateAndSampleFormat)
{
    // 40 blocks are 10240 frames. At 44100 Hz the same time takes 10240 x 44100 / 48000 = 9408
    // frames, and the check below allows two either way.
    constexpr int kBlocks = 40;
    constexpr qint64 kFrames = kBlocks * kBlock;
    struct Case
    {
        const char* file;
        int sampleFormat;
        double rate;
    };
    const Case cases[] = {
        {"int16.aif", ZuAudioFile::kSample16, kRate},
        {"int24.wav", ZuAudioFile::kSample24, kRate},
        {"float.aif", ZuAudioFile::kSampleFloat, 44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ZuAudioFormat target = floatTarget(c.rate);
        target.setSampleFormat(c.sampleFormat);
        const QString file = path(QString::fromLatin1(c.file));
        ASSERT_TRUE(exportRange(file, 0.0, kFrames / kRate, nullptr, target));
        ZuAudioFormat format;
        ASSERT_FALSE(readFile(file, &format).empty());
        EXPECT_EQ(format.sampleFormat, c.sampleFormat);
        EXPECT_EQ(format.sampleRate, c.rate);
        EXPECT_EQ(format.channels, kChannels);
        // Resampled: the same length of time, give or take the resampler's
        // last frames.
        EXPECT_NEAR(double(format.frames), kFrames * c.rate / kRate, 2.0);
    }
}

TEST_F(AudioExportTest, filesThatCannotBePreparedGiveFalseAndSayWhy)
{
    // A target the readers would refuse is refused before anything is
    // opened, silently: the caller says so.
    {
        const QString file = path(QStringLiteral("out.mp3"));
        RecordingApplication application;
        EXPECT_FALSE(exportRange(file, 0.0, 1.0, &application));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(application.reports.empty());
        EXPECT_TRUE(source->positions.empty());
    }
    // A file the system does not let the export make: its last progress
    // report names it and gives the system's reason, the one a plain
    // open there gets.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    WriteGuard guard(path(QStringLiteral("locked")), path(QStringLiteral("locked")));
    // The guard alone is not enough: a user with full rights may still write there. The locked
    // case counts just when the folder really refuses.
    const bool locks = guard.active() && !QFileInfo(path(QStringLiteral("locked"))).isWritable();
    const struct
    {
        const char* name;
        QString folder;
    } cases[] = {
        {"missing folder", path(QStringLiteral("none"))},
        {"folder that cannot be written", path(QStringLiteral("locked"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipping ends the whole test, so this case has to stay last in the table; the missing
        // folder has been checked by then.
        if (c.folder.endsWith(QStringLiteral("locked")) && !locks)
            GTEST_SKIP() << "the folder cannot be made unwritable here";
        // A plain open in the same folder supplies the expected reason, which keeps the test
        // independent of the system's wording and language.
        QFile plain(c.folder + QStringLiteral("/plain.wav"));
        ASSERT_FALSE(plain.open(QIODevice::WriteOnly));
        ASSERT_FALSE(plain.errorString().isEmpty());
        const QString file = c.folder + QStringLiteral("/out.wav");
        RecordingApplication application;
        EXPECT_FALSE(exportRange(file, 0.0, 1.0, &application));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(source->positions.empty());
        ASSERT_EQ(application.reports.size(), 1u);
        EXPECT_EQ(application.reports.back().first, 0.0);
        EXPECT_EQ(application.reports.back().second.toStdString(),
                  QStringLiteral("Export Audio failed: cannot write out.wav: %1.").arg(plain.errorString()).toStdString());
    }
}

TEST_F(AudioExportTest, aFailureWithoutASystemReasonStillSaysWhy)
{
    // A source wider than any file takes: no file is made, and the system
    // has no reason to give.
    CursorSource wide;
    // Widening the source beyond the file limit makes the failure come from the format and not
    // from the disk, so there is no system error to quote.
    wide.setBusType(kBusType24, 24);
    ASSERT_GT(wide.output()->channelCount(), ZuAudioFile::kMaxChannels);
    const QString file = path(QStringLiteral("wide.wav"));
    RecordingApplication application;
    EXPECT_FALSE(system->exportAudio(mixer, transport, &application, &wide, file, floatTarget(), 0.0, 1.0));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Hidden files are listed too, since a file written aside may have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    ASSERT_EQ(application.reports.size(), 1u);
    EXPECT_EQ(application.reports.back().second.toStdString(),
              "Export Audio failed: cannot write wide.wav: the file cannot be started.");
    expectTransportRewound();
}

// An export that is refused, fails or is cancelled leaves a file that was at
// the target path as it was, byte for byte, and nothing beside it: the
// target format is checked before anything is opened, and the export is
// written aside and moved over the target only when it succeeded.
TEST_F(AudioExportTest, anExportThatDoesNotSucceedLeavesTheTargetAsItWas)
{
    const QByteArray old("RIFF an older export that must stay");
    const QString file = path(QStringLiteral("kept/mix.wav"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("kept")));
    // Writes the field directly instead of calling setSampleRate, so that the bad rate reaches the
    // export exactly as given.
    const auto withRate = [](double rate) {
        ZuAudioFormat format = floatTarget();
        format.sampleRate = rate;
        return format;
    };
    ZuAudioFormat badCode = floatTarget();
    badCode.sampleFormat = 7;
    const struct
    {
        const char* name;
        ZuAudioFormat target;
        double from;
        double to;
        int cancelAt;
        bool result;
    } cases[] = {
        {"rate 0", withRate(0.0), 0.0, 1.0, 0, false},
        {"rate 2 MHz", withRate(2e6), 0.0, 1.0, 0, false},
        {"rate not a number", withRate(std::nan("")), 0.0, 1.0, 0, false},
        {"rate below 1 Hz", withRate(0.5), 0.0, 1.0, 0, false},
        {"unknown sample format", badCode, 0.0, 1.0, 0, false},
        {"end before start", floatTarget(), 2.0, 1.0, 0, false},
        {"cancelled", floatTarget(), 0.0, 10.0, 2, true},
    };
    // Writes the old file anew for each case, so damage done by one case cannot carry over to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(older.write(old), old.size());
        older.close();
        RecordingApplication application;
        application.cancelAt = c.cancelAt;
        // A cancel counts as handled and answers true, whereas refused targets and ranges answer
        // false. Either way the old bytes must still be there.
        EXPECT_EQ(exportRange(file, c.from, c.to, &application, c.target), c.result);
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll() == old);
        EXPECT_EQ(QDir(path(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden), QStringList{"mix.wav"});
        expectTransportRewound();
    }
    // A good export replaces it.
    ASSERT_TRUE(exportRange(file, 0.0, 0.1));
    EXPECT_FALSE(readFile(file).empty());
    EXPECT_EQ(QDir(path(QStringLiteral("kept"))).entryList(QDir::Files | QDir::Hidden), QStringList{"mix.wav"});
}

TEST_F(AudioExportTest, progressEveryFifthOfASecondCarryingTheRemainder)
{
    constexpr int kProgressBlock = 1024;
    constexpr int kBlocks = 30;
    system->testDevice()->setBufferSizeForTest(kProgressBlock);
    // The new block size takes effect through a suspend and resume; the assertion below makes sure
    // that the bus has it.
    system->suspend();
    system->resume();
    ASSERT_EQ(bus->output()->frameCount(), kProgressBlock);
    RecordingApplication application;
    const QString file = path(QStringLiteral("progress.wav"));
    ASSERT_TRUE(exportRange(file, 0.0, kBlocks * kProgressBlock / kRate, &application));
    // After the 10th, 19th and 29th blocks.
    const std::vector<std::pair<double, QString>> expected = {
        {0.0, kStarted}, {10.0 / kBlocks, {}}, {19.0 / kBlocks, {}}, {29.0 / kBlocks, {}}, {0.0, kSucceeded}};
    ASSERT_EQ(application.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(application.reports[i].first, expected[i].first, 1e-12) << i;
        EXPECT_EQ(application.reports[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(application.cancelResets, 1);
    EXPECT_EQ(readFile(file).at(0).size(), size_t(kBlocks * kProgressBlock));
}

TEST_F(AudioExportTest, cancellingRemovesTheFileAndStillAnswersTrue)
{
    RecordingApplication application;
    // The start text, then the first fraction asks to cancel.
    application.cancelAt = 2;
    const QString file = path(QStringLiteral("cancelled.wav"));
    EXPECT_TRUE(exportRange(file, 0.0, 10.0, &application));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(application.reports.size(), 3u);
    EXPECT_EQ(application.reports.back(), std::make_pair(0.0, kAborted));
    // 0.2 s of 256-frame blocks at 48 kHz, then no more.
    EXPECT_EQ(source->positions.size(), size_t(std::ceil(0.2 * kRate / kBlock)));
    expectTransportRewound();
}

TEST_F(AudioExportTest, aWriteErrorStopsLeavesNoFileAndSaysWhy)
{
    // Stereo float takes 8 bytes a frame. Ten seconds need 3840000 bytes, far beyond 64 KiB. The
    // short export needs 960 x 8 = 7680 bytes plus a header: more than the 4 KiB allowed, but less
    // than the write buffer.
    const struct
    {
        const char* name;
        rlim_t room;
        double seconds;
        bool stopsEarly;
    } cases[] = {
        {"a disk that fills up after the first blocks", kFullDiskBytes, 10.0, true},
        // The whole file fits Qt's write buffer: only the last flush meets the full disk.
        {"a short export that fits the write buffer", kSmallDiskBytes, 0.02, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileSizeLimit full(c.room);
        if (!full.active())
            GTEST_SKIP() << "no file size limit here";
        const QString file = path(QStringLiteral("full.wav"));
        RecordingApplication application;
        source->positions.clear();
        EXPECT_FALSE(exportRange(file, 0.0, c.seconds, &application));
        EXPECT_FALSE(QFileInfo::exists(file));
        if (c.stopsEarly) {
            // The full range would take 1875 renders; fewer show that the write error ended the
            // loop early.
            EXPECT_LT(source->positions.size(), size_t(c.seconds * kRate / kBlock)) << "the export went on writing";
        }
        ASSERT_FALSE(application.reports.empty());
        EXPECT_EQ(application.reports.back().second.toStdString(),
                  QStringLiteral("Export Audio failed: cannot write full.wav: %1.")
                      .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))
                      .toStdString());
        expectTransportRewound();
    }
    // A target that cannot be replaced: a folder of that name.
    const QString folder = path(QStringLiteral("folder.wav"));
    // The folder is not empty, so it cannot simply be removed to make way for the exported file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    RecordingApplication application;
    EXPECT_FALSE(exportRange(folder, 0.0, 0.1, &application));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_FALSE(application.reports.empty());
    const QString last = application.reports.back().second;
    EXPECT_TRUE(last.startsWith(QStringLiteral("Export Audio failed: cannot replace folder.wav: "))) << last.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "the export was left aside";
}

TEST_F(AudioExportTest, exportEqualsTheOnlineRender)
{
    constexpr int kBlocks = 12;
    const double from = 1.25;
    // Has to come before the first locate, or the online render would contain gain movement that
    // the export, running later, would not.
    settleGains();

    // Online: the driver renders block by block from the same start.
    transport->locate(from, true);
    std::vector<std::vector<float>> online(kChannels);
    ZuTestAudio* device = system->testDevice();
    for (int b = 0; b < kBlocks; ++b) {
        ASSERT_TRUE(device->runBlock());
        for (int c = 0; c < kChannels; ++c) {
            const float* out = device->outputChannelBuffer(c);
            online[size_t(c)].insert(online[size_t(c)].end(), out, out + kBlock);
        }
    }
    // Guards against comparing silence with silence. Frame 1 is checked because the pattern itself
    // can be 0 at a multiple of 997.
    ASSERT_NE(online[0][1], 0.0f);

    // As the project handler calls it: the device's own output muted.
    const QString file = path(QStringLiteral("same.wav"));
    system->setOffline(true);
    const bool exported = exportRange(file, from, from + kBlocks * kBlock / kRate);
    system->setOffline(false);
    ASSERT_TRUE(exported);
    const auto samples = readFile(file);
    ASSERT_EQ(samples.size(), size_t(kChannels));
    for (int c = 0; c < kChannels; ++c) {
        // The lengths are compared first, so that the loop below cannot read past the end of
        // either render.
        ASSERT_EQ(samples[size_t(c)].size(), online[size_t(c)].size());
        for (size_t i = 0; i < online[size_t(c)].size(); ++i)
            ASSERT_EQ(samples[size_t(c)][i], online[size_t(c)][i]) << "channel " << c << " frame " << i;
    }
}

TEST_F(AudioExportTest, theDriverRendersNothingDuringTheExport)
{
    // A driver block that arrives while the export runs renders nothing:
    // the export holds the driver off until it is done.
    int blocksDuringExport = 0;
    int rendered = 0;
    ZuTestAudio* device = system->testDevice();
    // Runs a hook before recording, which lets the test try a driver block from inside the export,
    // at the moment of each report.
    struct Probe : public RecordingApplication
    {
        std::function<void(const QString&)> onReport;
        bool progress(double fraction, const QString& text) override
        {
            if (onReport)
                onReport(text);
            return RecordingApplication::progress(fraction, text);
        }
    } application;
    application.onReport = [&](const QString& text) {
        // The last report comes after the export let the driver go.
        if (text == kSucceeded)
            return;
        ++blocksDuringExport;
        rendered += device->runBlock() ? 1 : 0;
    };
    ASSERT_TRUE(exportRange(path(QStringLiteral("alone.wav")), 0.0, 1.0, &application));
    // The start text and several fractions within one second must have come by; otherwise a count
    // of zero rendered blocks would prove little.
    EXPECT_GT(blocksDuringExport, 2);
    EXPECT_EQ(rendered, 0);
    EXPECT_FALSE(system->testDevice()->isMuted());
    // The driver must render again afterwards, so the export has to give back what it held.
    EXPECT_TRUE(device->runBlock());
}

} // namespace
