// File preview player: the folder menu and the chosen file, its values
// ("Play" also sets the transport's, "Locate", "Loop"), playback through the
// manual driver from the read-ahead, the end of the file, and the mixer
// thread filling the read-ahead while another thread renders.
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuwavefile.h"
#include "audio/zuaudiofileplayer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "support/testwait.h"
#include "zumanualaudiorig.h"
#include "zutestwave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// SetUp checks that the rig runs at this rate, because the tests turn frame counts into seconds
// with it: 4800 frames are 0.1 s.
constexpr double kRate = 48000.0;
using orvanta::test::codedFrameOf;

float sampleOf(qint64 frame, int channel)
{
    return orvanta::test::codedFrameSample(frame, channel);
}

// Inverse of sampleOf() for channel 0. The tests use it to tell from a captured sample which file
// frame was played, so order and gaps can be checked and not just loudness.
qint64 frameOf(float sample)
{
    return codedFrameOf(sample);
}

bool writeWave(const QString& path, int channels, qint64 frames, double rate = kRate)
{
    return orvanta::test::writeCodedWave(path, channels, frames, rate);
}

// With no bytes given the write returns 0, which equals the empty size, so an empty file counts as
// success. A failed write returns -1 and gives false.
bool touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Owns the rig, and the player and mixer that a test makes. Both are raw pointers given back with
// release(), so a test that makes further players must release those itself.
class AudioFilePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<ZuManualAudioRig>();
        ASSERT_TRUE(rig->isRunning());
        ASSERT_EQ(rig->system()->sampleRate(), kRate);
        ASSERT_TRUE(rig->outputBus());
        transport = rig->transport();
    }
    // Also runs after a failed ASSERT, when player or mixer may still be null. The player leaves
    // the output bus before it is released, and the rig goes last because the bus belongs to it.
    void TearDown() override
    {
        if (player) {
            rig->outputBus()->removeSource(player);
            player->release();
        }
        if (mixer)
            mixer->release();
        rig.reset();
        // The factory is static and would outlive the test. The browser test's lambda refers to
        // local variables, so it must not stay installed.
        ZuAudioFilePlayer::setBrowserFactory(nullptr);
    }

    // A player mixed into the driver's output, browsing the test's folder.
    ZuAudioFilePlayer* makePlayer()
    {
        // Call this once per test: a second call would overwrite the pointer, and TearDown would
        // release only the later player.
        player = new ZuAudioFilePlayer;
        player->setFolder(dir.path());
        rig->outputBus()->addSource(player);
        return player;
    }
    QGuiValue* value(const char* name) { return player->valueByName(QString::fromLatin1(name)); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // One block: what reached each output channel.
    std::vector<QVector<float>> block()
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // One pump gives blockFrames() frames per channel, left in element 0 and right in element
        // 1.
        EXPECT_TRUE(rig->pump(1));
        const int n = rig->blockFrames();
        return {rig->captured(0, n), rig->captured(1, n)};
    }

    QTemporaryDir dir;
    // Borrowed from the rig in SetUp and not released by the fixture.
    ZuTransport* transport = nullptr;
    std::unique_ptr<ZuManualAudioRig> rig;
    // Stays null except in the mixer thread test. The other tests fill the read-ahead by hand,
    // which keeps them repeatable.
    ZuAudioMixer* mixer = nullptr;
    ZuAudioFilePlayer* player = nullptr;
};

TEST_F(AudioFilePlayerTest, FolderMenuOffersPlainWavAndAifFilesSortedIgnoringCase)
{
    // The files are empty, so the menu goes by name and kind of entry, not by content. "b.WAV" and
    // "d.aiff" are expected to be missing: the extension must be exactly "wav" or "aif".
    for (const char* name : {"a.wav", "b.WAV", "c.aif", "d.aiff", "e.mp3", "Z.wav", "m.wav", ".hidden.wav"})
        ASSERT_TRUE(touch(path(QString::fromLatin1(name))));
    // A directory and a symbolic link with fitting names: neither may show up in the menu.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.wav")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.wav")), path(QStringLiteral("link.wav"))));
    makePlayer();
    // "Z.wav" comes last only when case is ignored. By character code, "Z" would sort before "a".
    EXPECT_EQ(value("AudioFiles")->menuItems(),
              QStringList({QStringLiteral("a.wav"), QStringLiteral("c.aif"), QStringLiteral("m.wav"),
                           QStringLiteral("Z.wav")}));
    EXPECT_EQ(player->folder(), dir.path());
    EXPECT_EQ(player->nodeName(), QStringLiteral("Audio file player"));
    EXPECT_EQ(player->containerNumber(), ZuAudioFilePlayer::kContainerNumber);
}

TEST_F(AudioFilePlayerTest, FolderComesFromTheSettingsAndGoesBackThere)
{
    {
        // Removes the stored folder so that the first player has to fall back to its default. The
        // inner scope closes this settings object before that player is made.
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        settings->remove(QStringLiteral("audioFileBrowser/root"));
        ZuSettingsStore::save(*settings);
    }
    auto* first = new ZuAudioFilePlayer;
    EXPECT_EQ(first->folder(), QDir(applicationDirPath()).absolutePath() + QStringLiteral("/soundDist/music"));
    first->setFolder(dir.path());
    first->release();

    // A new player with no setFolder() call: it can know the folder only from what the first one
    // stored.
    auto* second = new ZuAudioFilePlayer;
    EXPECT_EQ(second->folder(), dir.path());
    second->release();
}

TEST_F(AudioFilePlayerTest, ChoosingAFileLoadsItOnceAndBadFilesLeaveNone)
{
    // The menu is sorted, so item 0 is a.wav, item 1 b.wav and item 2 c.wav. The lengths differ,
    // 4800 and 9600 frames, so duration() tells which file is loaded: 0.1 s or 0.2 s.
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, 4800));
    ASSERT_TRUE(writeWave(path(QStringLiteral("b.wav")), 1, 9600));
    ASSERT_TRUE(touch(path(QStringLiteral("c.wav")), "RIFF junk"));
    makePlayer();
    QSignalSpy changed(player, &ZuAudioFilePlayer::audioFileChanged);

    value("AudioFiles")->applyValue(0);
    ASSERT_TRUE(player->audioFile());
    // Kept to compare pointers: the same object after the second choice means that the file was
    // not opened again.
    ZuAudioFile* loaded = player->audioFile();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(player->duration(), 0.1);

    value("AudioFiles")->applyValue(0);
    EXPECT_EQ(player->audioFile(), loaded) << "the same item is not loaded again";
    EXPECT_EQ(changed.count(), 1);

    // The menu has three items, so 7 is out of range and the loaded file must stay.
    value("AudioFiles")->setValue(7);
    EXPECT_EQ(player->audioFile(), loaded) << "no such item";

    value("AudioFiles")->setValue(1);
    ASSERT_TRUE(player->audioFile());
    EXPECT_DOUBLE_EQ(player->duration(), 0.2);
    EXPECT_EQ(changed.count(), 2);

    // c.wav is listed because of its name, but its content is no wave file. The old file is gone
    // by the time the new one fails, which leaves duration and position at 0.
    value("AudioFiles")->setValue(2);
    EXPECT_FALSE(player->audioFile()) << "a file that cannot be opened leaves none";
    EXPECT_EQ(changed.count(), 3) << "the one before was unloaded";
    EXPECT_EQ(player->duration(), 0.0);
    EXPECT_EQ(player->position(), 0.0);
}

TEST_F(AudioFilePlayerTest, PlaySetsTheTransportsPlayAndNeedsAFile)
{
    makePlayer();
    ASSERT_FALSE(transport->isRunning());
    // The two "Play" values part here: the player's falls back to 0 for want of a file, while the
    // transport's stays at 1 and the transport runs.
    value("Play")->setValue(1);
    EXPECT_EQ(value("Play")->value(), 0.0) << "no file: back to 0";
    EXPECT_EQ(transport->valueByName(QStringLiteral("Play"))->value(), 1.0);
    EXPECT_TRUE(transport->isRunning());

    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, 4800));
    // Set before the file is chosen, since it is the loading that starts playback.
    value("AutoPlay")->setValue(1);
    player->setAudioFile(path(QStringLiteral("a.wav")));
    EXPECT_EQ(value("Play")->value(), 1.0) << "AutoPlay starts a loaded file";
}

TEST_F(AudioFilePlayerTest, LocateMovesOnlyInsideTheFile)
{
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, 48000));
    makePlayer();
    player->setAudioFile(path(QStringLiteral("a.wav")));
    QSignalSpy located(player, &ZuAudioFilePlayer::located);
    // The signal count is the running total, not the count per row. A refused locate leaves both
    // the position and the total as they were.
    struct Case
    {
        double locate;
        double position;
        int signalCount;
    };
    // The file lasts exactly one second, so a "Locate" of 0.5 is also 0.5 s. The value 1.0 would
    // be frame 48000, one past the last, and is refused like 1.5 and -0.25.
    const Case cases[] = {{0.5, 0.5, 1}, {1.0, 0.5, 1}, {1.5, 0.5, 1}, {-0.25, 0.5, 1}, {0.25, 0.25, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locate);
        value("Locate")->setValue(c.locate);
        EXPECT_DOUBLE_EQ(player->position(), c.position);
        EXPECT_EQ(located.count(), c.signalCount);
    }

    // Playback goes on from the located frame.
    player->fillReadAhead();
    value("Play")->setValue(1);
    const auto out = block();
    // The last accepted locate was 0.25, and 0.25 of 48000 frames is frame 12000. The read-ahead
    // was filled after the locate, so it starts there.
    EXPECT_EQ(frameOf(out[0].first()), 12000);
    EXPECT_EQ(frameOf(out[0].last()), 12000 + rig->blockFrames() - 1);
}

TEST_F(AudioFilePlayerTest, PlaysTheReadAheadAndStopsAtTheEnd)
{
    const int n = 256;
    ASSERT_EQ(rig->blockFrames(), n);
    // 2660 frames: ten full blocks, then a block with 100 frames of the file and 156 of silence.
    const qint64 frames = 10 * n + 100;
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, frames));
    makePlayer();
    player->setAudioFile(path(QStringLiteral("a.wav")));

    // Play is switched on before anything is read ahead. The block must be silent and the position
    // must not move, or the start of the file would be lost.
    value("Play")->setValue(1);
    const auto early = block();
    for (float x : early[0])
        ASSERT_EQ(x, 0.0f) << "nothing is read ahead yet: no output";
    EXPECT_EQ(player->position(), 0.0);

    player->fillReadAhead();
    // The whole file fits into the read-ahead, so one fill is enough for all the blocks below.
    EXPECT_EQ(player->readAheadFrames(), frames);
    // Eleven blocks, 0 to 10. Block 10 starts at frame 2560, so its sample 100 would be frame
    // 2660, past the end, and zeros are expected from there on.
    for (int b = 0; b <= 10; ++b) {
        SCOPED_TRACE(b);
        const auto out = block();
        for (int i = 0; i < n; ++i) {
            const qint64 frame = qint64(b) * n + i;
            const float left = frame < frames ? sampleOf(frame, 0) : 0.0f;
            const float right = frame < frames ? sampleOf(frame, 1) : 0.0f;
            ASSERT_EQ(out[0][i], left) << i;
            ASSERT_EQ(out[1][i], right) << i;
        }
    }
    const auto after = block();
    for (float x : after[0])
        ASSERT_EQ(x, 0.0f) << "the end stops playback";
    // "Play" is not reset by the rendering itself, so the test has to wait for the timer.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return value("Play")->value() == 0.0; }))
        << "the timer returns \"Play\" to 0";
    // "Locate" is a fraction of the file and not seconds: this file lasts only about 0.055 s, yet
    // its end reads 1.0.
    EXPECT_DOUBLE_EQ(value("Locate")->value(), 1.0);
}

TEST_F(AudioFilePlayerTest, MonoFilePlaysOnBothChannels)
{
    ASSERT_TRUE(writeWave(path(QStringLiteral("mono.wav")), 1, 4800));
    makePlayer();
    player->setAudioFile(path(QStringLiteral("mono.wav")));
    player->fillReadAhead();
    value("Play")->setValue(1);
    const auto out = block();
    // Both outputs are compared with channel 0. In a coded stereo file the right sample is the
    // negated left one, so a mix-up of channels would show.
    for (int i = 0; i < rig->blockFrames(); ++i) {
        ASSERT_EQ(out[0][i], sampleOf(i, 0));
        ASSERT_EQ(out[1][i], sampleOf(i, 0));
    }
}

TEST_F(AudioFilePlayerTest, PlayBufferFollowsTheBlockSize)
{
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, 48000));
    makePlayer();
    player->setAudioFile(path(QStringLiteral("a.wav")));
    // Blocks of 512 frames rendered in driver blocks of 256: a play buffer
    // left at 256 frames would leave half of every block silent.
    rig->system()->setFixedBlockSize(512);
    player->fillReadAhead();
    value("Play")->setValue(1);
    std::vector<float> left;
    // Twelve driver blocks give 3072 frames. The check needs 2048 in a row, which leaves up to
    // 1024 frames of silence before the sound starts.
    for (int b = 0; b < 12; ++b) {
        const auto out = block();
        left.insert(left.end(), out[0].begin(), out[0].end());
    }
    // The start is searched for, as the larger fixed block may delay it. From the first sound on,
    // the frames must count up from 0 without a hole.
    const auto first = std::find_if(left.begin(), left.end(), [](float x) { return x != 0.0f; });
    ASSERT_GE(left.end() - first, 2048);
    for (qint64 i = 0; i < 2048; ++i)
        ASSERT_EQ(frameOf(first[i]), i);
}

TEST_F(AudioFilePlayerTest, NewRateKeepsThePositionInSecondsAndResamples)
{
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, 48000));
    makePlayer();
    player->setAudioFile(path(QStringLiteral("a.wav")));
    value("Locate")->setValue(0.5);
    // As a project load does: the receivers hear of it on resuming.
    rig->system()->suspend();
    ASSERT_TRUE(rig->system()->setDriverSampleRate(96000.0));
    rig->system()->resume();
    // The position is kept in seconds: 0.5 s was output frame 24000 at 48 kHz and is 48000 at 96
    // kHz, while the file frame stays 24000.
    EXPECT_DOUBLE_EQ(player->position(), 0.5);
    // Two seconds at the new rate, so the read-ahead was sized again for 96 kHz.
    EXPECT_EQ(player->readAheadCapacity(), 192000);
    player->fillReadAhead();
    value("Play")->setValue(1);
    const auto out = block();
    // Samples between two file frames decode only roughly, so a small range is allowed. For i = 2
    // it is 23999 to 24002, for i = 255 it is 24126 to 24128. The first two samples are left out.
    const int n = rig->blockFrames();
    // Two output frames for every file frame, from file frame 24000 on.
    for (int i = 2; i < n; ++i) {
        const qint64 frame = frameOf(out[0][i]);
        ASSERT_GE(frame, 24000 + (i - 1) / 2 - 1) << i;
        ASSERT_LE(frame, 24000 + i / 2 + 1) << i;
    }
}

TEST_F(AudioFilePlayerTest, LoopContinuesAtFrameZeroWithoutAStop)
{
    const int n = 256;
    struct Case
    {
        const char* name;
        qint64 frames;
        int lastBlock;     // the block that plays the end of the file
        int lastFrames;    // frames of the file in it
    };
    // With 2660 frames the last block is number 10 and holds 100 of them. With 2561 frames, frame
    // 2560 would stand alone in block 10, so block 9 is the last one expected to sound.
    const Case cases[] = {
        {"ends inside a block", 10 * n + 100, 10, 100},
        {"ends a frame after a block: that frame is passed over", 10 * n + 1, 9, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1("loop%1.wav").arg(c.frames));
        ASSERT_TRUE(writeWave(file, 2, c.frames));
        // The second case goes on with the same player, still playing, because TearDown releases
        // only one.
        if (!player)
            makePlayer();
        value("Loop")->setValue(1);
        player->setAudioFile(file);
        player->fillReadAhead();
        value("Play")->setValue(1);
        for (int b = 0; b < c.lastBlock; ++b)
            block();
        const auto last = block();
        // Frame 2659 in the first case (2560 + 99) and frame 2559 in the second (2304 + 255).
        EXPECT_EQ(frameOf(last[0][c.lastFrames - 1]), qint64(c.lastBlock) * n + c.lastFrames - 1);
        // The rest of the last block stays silent: the loop does not start again in the middle of
        // a block. In the second case this range is empty.
        for (int i = c.lastFrames; i < n; ++i)
            ASSERT_EQ(last[0][i], 0.0f);
        const auto next = block();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(frameOf(next[0][i]), i) << "the next block starts the file again";
        // Waits for several timer periods, so that a timer taking the loop's end for a stop would
        // have reset "Play" by now.
        orvanta::test::spinFor(3 * ZuAudioFilePlayer::kTimerMs);
        EXPECT_EQ(value("Play")->value(), 1.0);
    }
}

TEST_F(AudioFilePlayerTest, BrowserComesFromTheFactoryOnce)
{
    int made = 0;
    QString folderSeen;
    // Counts its calls and notes the folder it is given. It captures local variables by reference,
    // so it may only be called while this test runs.
    ZuAudioFilePlayer::setBrowserFactory([&](const QString& folder, QWidget*, ZuAudioFilePlayer*) {
        ++made;
        folderSeen = folder;
        return new QWidget;
    });
    makePlayer();
    player->openPanel();
    // The second call must use the browser made by the first, so the count stays at 1.
    player->openPanel();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(folderSeen, dir.path());
    ASSERT_TRUE(player->browser());
    EXPECT_TRUE(player->browser()->isVisible());

    ZuAudioFilePlayer::setBrowserFactory(nullptr);
    // Not on the output bus and not held by the fixture, hence the release at the end of the test.
    auto* other = new ZuAudioFilePlayer;
    other->openPanel();
    EXPECT_FALSE(other->browser()) << "no factory, no browser";
    other->release();
}

// The mixer thread fills the read-ahead while another thread renders and
// the GUI thread locates: every block that sounds is a run of the file's
// frames, and until the first locate the runs follow each other.
TEST_F(AudioFilePlayerTest, MixerThreadFillsWhileTheAudioThreadPlays)
{
    const int n = rig->blockFrames();
    const qint64 frames = 48000;
    ASSERT_TRUE(writeWave(path(QStringLiteral("a.wav")), 2, frames));
    mixer = new ZuAudioMixer(nullptr);
    makePlayer();
    value("Loop")->setValue(1);
    player->setAudioFile(path(QStringLiteral("a.wav")));
    // Nothing here calls fillReadAhead(), so frames can only come from the mixer's thread. Waiting
    // for one block's worth avoids starting on an empty read-ahead.
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return player->readAheadFrames() >= n; }))
        << "the mixer thread reads ahead";
    value("Play")->setValue(1);

    constexpr int kSoundingBlocks = 500; // two and a half laps
    // The two atomics are all that the threads share while running. "runs" belongs to the audio
    // thread until join() and is read only after it.
    std::atomic<int> sounding{0};
    std::atomic<bool> stop{false};
    std::vector<std::vector<qint64>> runs;
    std::thread audio([&] {
        while (!stop.load()) {
            // A failed pump ends the thread. The count then stops rising and the waits below
            // report the failure.
            if (!rig->pump(1))
                break;
            const QVector<float> left = rig->captured(0, n);
            const QVector<float> right = rig->captured(1, n);
            std::vector<qint64> run;
            for (int i = 0; i < n; ++i) {
                const qint64 frame = frameOf(left[i]);
                // A sample counts only when both channels decode to the same frame and the right
                // one is the negated left. Plain silence adds nothing to the run, and any other
                // pair adds -2, which fails the check at the end.
                if (frame >= 0 && frameOf(right[i]) == frame && right[i] == -left[i])
                    run.push_back(frame);
                else if (left[i] != 0.0f || right[i] != 0.0f)
                    run.push_back(-2); // not a frame of the file
            }
            // Blocks without sound are skipped, so a read-ahead that runs dry for a moment is
            // allowed. Lost or repeated frames are not.
            if (!run.empty()) {
                runs.push_back(run);
                // Counted after the run is stored, so the count is never ahead of "runs".
                sounding.fetch_add(1);
            }
        }
    });
    // The result is kept and asserted only after join(). An ASSERT here would leave the function
    // with the thread still running, and destroying a joinable std::thread ends the program.
    const bool played = orvanta::test::spinUntil([&] { return sounding.load() >= kSoundingBlocks; });
    // Read before the first locate, so all runs with a lower index were finished without one and
    // must follow each other exactly.
    const int beforeLocates = sounding.load();
    for (int i = 0; i < 20; ++i)
        value("Locate")->setValue(i / 20.0);
    const bool playedOn = orvanta::test::spinUntil([&] { return sounding.load() >= beforeLocates + 50; });
    stop.store(true);
    audio.join();
    ASSERT_TRUE(played);
    ASSERT_TRUE(playedOn) << "playback goes on after the locates";

    qint64 expected = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<qint64>& run = runs[r];
        for (size_t i = 0; i < run.size(); ++i) {
            ASSERT_GE(run[i], 0) << "block " << r;
            if (i > 0) {
                ASSERT_EQ(run[i], run[i - 1] + 1) << "block " << r;
            }
        }
        // The loop makes frame 0 follow frame 47999, hence the modulo. 48000 frames are 187 blocks
        // and 128 frames, so the last run of a lap is shorter than a block. Later runs may start
        // anywhere, as a locate can fall between them.
        if (int(r) < beforeLocates) {
            ASSERT_EQ(run.front(), expected) << "block " << r;
            expected = (run.back() + 1) % frames;
        }
    }
}

} // namespace
