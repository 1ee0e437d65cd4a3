// Audio track player: pieces, gaps, fades, channel layouts, the cycle seam,
// pre-roll and locates, played through the manual driver from the
// read-ahead; and the read-ahead filled on a thread of its own while blocks
// are rendered.
#include "audio/driver/zuaudiosys.h"
#include "audio/files/zuaudiofile.h"
#include "audio/files/mediafilereference.h"
#include "audio/files/zuaudioformat.h"
#include "audio/files/zumediafile.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zuaudiotrackplayer.h"
#include "audio/zuaudioclock.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "support/testaudiotrack.h"
#include "support/testnodes.h"
#include "support/testwait.h"
#include "zumanualaudiorig.h"
#include "zutestblockclock.h"
#include "zutestwave.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using orvanta::test::codedFrameSample;

namespace {

constexpr double kRate = 48000.0;
constexpr double kFileSeconds = 6.0;
// Faded samples are compared within this share of their unfaded value
// (the gain steps are summed in single precision).
constexpr double kFadeTolerance = 2e-4;

qint64 framesOf(double seconds)
{
    return qint64(seconds * kRate + 0.4999999999);
}

struct Piece
{
    int fileChannels;
    double time;
    double duration;
    double offset;
    double fadeIn;
    double fadeOut;
};

// What the player should output at a song frame; unfaded is the value
// before a fade, 0 where none applies.
float expectedSample(const std::vector<Piece>& pieces, int nodeChannels, qint64 frame, int channel, float* unfaded)
{
    *unfaded = 0.0f;
    for (const Piece& p : pieces) {
        const qint64 v = framesOf(p.time);
        const qint64 length = framesOf(p.duration);
        if (frame < v || frame >= framesOf(p.time + p.duration))
            continue;
        if (p.fileChannels > nodeChannels)
            return 0.0f;
        int source = channel;
        if (channel >= p.fileChannels) {
            if (!(p.fileChannels == 1 && nodeChannels == 2))
                return 0.0f;
            source = 0;
        }
        const qint64 d = frame - v;
        const float value = codedFrameSample(qint64(p.offset * kRate) + d, source);
        double gain = 1.0;
        const qint64 f = framesOf(p.fadeIn);
        if (f > 0 && d < f) {
            gain *= double(d) / double(f);
            *unfaded = value;
        }
        const qint64 g = framesOf(p.fadeOut);
        if (g > 0 && d >= length - g) {
            gain *= 1.0 - double(d - (length - g)) / double(g);
            *unfaded = value;
        }
        return float(value * gain);
    }
    return 0.0f;
}

class TrackPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        rig = std::make_unique<ZuManualAudioRig>();
        ASSERT_TRUE(rig->isRunning());
        ASSERT_EQ(rig->system()->sampleRate(), kRate);
        ASSERT_TRUE(rig->outputBus());
        transport = rig->transport();
        clock = new ZuTestBlockClock;
        transport->setClock(clock);
        player = makePlayer();
        rig->outputBus()->addSource(player);
    }
    // The player over a track of its own.
    virtual ZuAudioTrackPlayer* makePlayer()
    {
        track = new ZuMediaTrack(ZuMediaTrack::kAudio);
        return new ZuAudioTrackPlayer(track);
    }
    void TearDown() override
    {
        if (transport)
            transport->stop();
        if (rig && rig->outputBus() && player)
            rig->outputBus()->removeSource(player);
        if (player)
            player->release();
        if (track)
            orvanta::test::NodeDeleter()(track);
        rig.reset();
    }

    QString wave(int channels)
    {
        const QString path = m_dir.filePath(QStringLiteral("coded%1.wav").arg(channels));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(orvanta::test::writeCodedWave(path, channels, qint64(kFileSeconds * kRate)));
        }
        return path;
    }

    void setPieces(const std::vector<Piece>& pieces)
    {
        for (const Piece& p : pieces) {
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
            clip->setMediaFile(wave(p.fileChannels));
            clip->setTimes(p.time, p.duration, p.offset);
            clip->setFadeIn(p.fadeIn);
            clip->setFadeOut(p.fadeOut);
        }
        track->rebuildPlayList();
        track->updateLength();
        player->adaptBusType();
    }

    void startAt(double seconds)
    {
        transport->locate(seconds, true);
        clock->frames.store(framesOf(seconds));
        player->positionChanged(seconds);
        transport->start();
        ASSERT_TRUE(transport->isRunning());
    }

    // One block at the frame; the player's output channels, silent when
    // it had no output. The read-ahead is refilled first unless told not.
    std::vector<std::vector<float>> block(qint64 frame, bool refill = true, bool* had = nullptr)
    {
        if (refill)
            player->fillReadAhead();
        clock->frames.store(frame);
        EXPECT_TRUE(rig->pump(1));
        const int n = rig->blockFrames();
        // A second call in the same cycle answers whether the block had output.
        const bool has = player->process();
        if (had)
            *had = has;
        std::vector<std::vector<float>> out(size_t(player->outputChannelCount()), std::vector<float>(size_t(n)));
        for (int c = 0; has && c < player->outputChannelCount(); ++c)
            std::copy(player->outputChannel(c), player->outputChannel(c) + n, out[size_t(c)].begin());
        return out;
    }

    // Checks blocks from the frame on against the pieces, with the song
    // frame of each linear frame given by fold.
    template <typename Fold>
    void expectPlayback(const std::vector<Piece>& pieces, qint64 from, int blocks, Fold fold, const char* name)
    {
        const int n = rig->blockFrames();
        for (int b = 0; b < blocks; ++b) {
            const qint64 first = from + qint64(b) * n;
            const auto out = block(first);
            const int channels = int(out.size());
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < n; ++i) {
                    const qint64 linear = first + i;
                    float unfaded = 0.0f;
                    const float want = linear < 0 ? 0.0f : expectedSample(pieces, channels, fold(linear), c, &unfaded);
                    const float got = out[size_t(c)][size_t(i)];
                    if (unfaded != 0.0f)
                        ASSERT_NEAR(got, want, std::fabs(unfaded) * kFadeTolerance)
                            << name << " frame " << linear << " channel " << c;
                    else
                        ASSERT_EQ(got, want) << name << " frame " << linear << " channel " << c;
                }
            }
            if (channels == 2) {
                // What reached the driver is the player's block.
                const QVector<float> left = rig->captured(0, n);
                ASSERT_TRUE(std::equal(left.begin(), left.end(), out[0].begin())) << name << " block " << b;
            }
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ZuManualAudioRig> rig;
    ZuTransport* transport = nullptr;
    ZuTestBlockClock* clock = nullptr;
    ZuMediaTrack* track = nullptr;
    ZuAudioTrackPlayer* player = nullptr;
};

TEST_F(TrackPlayerTest, PlaysPiecesGapsFadesAndLayouts)
{
    const struct Case
    {
        const char* name;
        std::vector<Piece> pieces;
        int channels;
        double from;
        double seconds;
    } cases[] = {
        {"gaps around two pieces", {{2, 0.5, 0.5, 0.0, 0, 0}, {2, 1.25, 0.5, 1.0, 0, 0}}, 2, 0.0, 2.0},
        {"fades starting mid-block", {{2, 0.2505, 1.5, 0.25, 0.5, 0.5}}, 2, 0.0, 2.0},
        {"mono on stereo", {{1, 0.25, 1.0, 0.0, 0, 0}}, 2, 0.0, 1.5},
        {"mono on 5.1 beside a six-channel piece", {{6, 0.0, 0.5, 0.0, 0, 0}, {1, 0.75, 0.5, 0.0, 0, 0}}, 6, 0.0, 1.5},
        {"three channels do not widen and play silent", {{3, 0.0, 0.5, 0.0, 0, 0}, {2, 0.5, 0.5, 0.0, 0, 0}}, 2, 0.0,
         1.25},
        {"start mid-song", {{2, 0.0, 4.0, 0.0, 0, 0}}, 2, 1.5, 1.0},
        {"pre-roll", {{2, 0.0, 1.0, 0.0, 0, 0}}, 2, -0.125, 0.5},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        setPieces(c.pieces);
        ASSERT_EQ(player->outputChannelCount(), c.channels) << c.name;
        ASSERT_EQ(player->ringChannels(), c.channels) << c.name;
        const qint64 from = framesOf(c.from);
        startAt(std::max(0.0, c.from));
        clock->frames.store(from);
        const int blocks = int(std::ceil(c.seconds * kRate / rig->blockFrames()));
        expectPlayback(c.pieces, from, blocks, [](qint64 f) { return f; }, c.name);
    }
}

TEST_F(TrackPlayerTest, FadeEdgesAreExact)
{
    // Fade-in from gain 0 at the piece's first frame; the fade-out starts at
    // gain 1 on its first frame.
    const std::vector<Piece> pieces = {{2, 0.2505, 1.5, 0.0, 0.5, 0.5}};
    setPieces(pieces);
    startAt(0.0);
    const int n = rig->blockFrames();
    const qint64 v = framesOf(0.2505);
    const qint64 fadeOutStart = v + framesOf(1.5) - framesOf(0.5);
    std::vector<float> left;
    for (qint64 first = 0; first < fadeOutStart + n; first += n) {
        const auto out = block(first);
        left.insert(left.end(), out[0].begin(), out[0].end());
    }
    EXPECT_EQ(left[size_t(v)], 0.0f);
    EXPECT_NE(left[size_t(v + 1)], 0.0f);
    EXPECT_EQ(left[size_t(v + framesOf(0.5))], codedFrameSample(framesOf(0.5), 0));
    EXPECT_EQ(left[size_t(fadeOutStart)], codedFrameSample(fadeOutStart - v, 0));
    EXPECT_LT(left[size_t(fadeOutStart + 1)], codedFrameSample(fadeOutStart + 1 - v, 0));
}

TEST_F(TrackPlayerTest, CycleRepeatsTheLocatorsWithoutAGap)
{
    const std::vector<Piece> pieces = {{2, 0.0, kFileSeconds, 0.0, 0, 0}};
    setPieces(pieces);
    transport->valueById(ZuTransport::Marker1Id)->setValue(2.0);
    transport->valueById(ZuTransport::Marker2Id)->setValue(4.0);
    transport->valueById(ZuTransport::CycleId)->setValue(1.0);
    startAt(1.5);
    ASSERT_TRUE(player->isCycleActive());
    const qint64 left = framesOf(2.0);
    const qint64 right = framesOf(4.0);
    const int blocks = int(5.5 * kRate / rig->blockFrames());
    expectPlayback(pieces, framesOf(1.5), blocks,
                   [&](qint64 f) { return f < right ? f : left + (f - right) % (right - left); }, "cycle");
}

TEST_F(TrackPlayerTest, LocateEmptiesTheRingUntilTheRefillCatchesUp)
{
    const std::vector<Piece> pieces = {{2, 0.0, kFileSeconds, 0.0, 0, 0}};
    setPieces(pieces);
    startAt(0.0);
    const int n = rig->blockFrames();
    bool had = false;
    block(0, true, &had);
    EXPECT_TRUE(had);

    const double target = 0.5;
    const qint64 to = framesOf(target);
    clock->frames.store(to);
    player->positionChanged(target);
    EXPECT_EQ(player->writePosition(), to);
    block(to, false, &had);
    EXPECT_FALSE(had) << "nothing before the refill";
    expectPlayback(pieces, to + n, 4, [](qint64 f) { return f; }, "after locate");

    // Far beyond the ring: process asks for a resync, which the refill does.
    const qint64 far = to + 5 * qint64(kRate);
    block(far, false, &had);
    EXPECT_FALSE(had);
    EXPECT_TRUE(player->resyncRequested());
    expectPlayback(pieces, far + n, 2, [](qint64 f) { return f; }, "after resync");
    EXPECT_FALSE(player->resyncRequested());
}

// After a locate one refill renders at most kRefillSeconds, so a pass of
// many players stays short; further refills top the ring up to its reserve,
// and what they wrote plays as the file has it.
TEST_F(TrackPlayerTest, ARefillRendersAtMostItsShareAndLaterOnesTopUp)
{
    const std::vector<Piece> pieces = {{2, 0.0, kFileSeconds, 0.0, 0, 0}};
    setPieces(pieces);
    startAt(0.0);
    const qint64 share = qint64(ZuAudioTrackPlayer::kRefillSeconds * kRate);
    const qint64 ring = qint64(ZuAudioTrackPlayer::kRingSeconds * kRate);
    qint64 before = player->writePosition();
    for (int refill = 0; refill < 8; ++refill) {
        player->fillReadAhead();
        const qint64 rendered = player->writePosition() - before;
        EXPECT_LE(rendered, share) << "refill " << refill;
        before = player->writePosition();
    }
    EXPECT_GE(player->writePosition(), ring - ring / 8 - 8) << "the ring is topped up to its reserve";
    expectPlayback(pieces, 0, 4, [](qint64 f) { return f; }, "after the refills");
}

TEST_F(TrackPlayerTest, StoppedOrPastTheEndGivesNoOutput)
{
    setPieces({{2, 0.0, 0.5, 0.0, 0, 0}});
    bool had = true;
    block(0, true, &had);
    EXPECT_FALSE(had) << "stopped";
    startAt(0.0);
    block(framesOf(1.0), true, &had);
    EXPECT_FALSE(had) << "after the track's end";
}

// Blocks on the test's thread while a second thread refills as the mixer
// does; every block is checked once the ring holds it.
TEST_F(TrackPlayerTest, ProcessAgainstTheReadAheadOnAnotherThread)
{
    const std::vector<Piece> pieces = {{2, 0.0, kFileSeconds, 0.0, 0.25, 0}};
    setPieces(pieces);
    startAt(0.0);
    const int n = rig->blockFrames();
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        while (!stop.load())
            player->fillReadAhead();
    });
    const int blocks = int(4.0 * kRate / n);
    bool ok = true;
    for (int b = 0; b < blocks && ok; ++b) {
        const qint64 first = qint64(b) * n;
        ok = orvanta::test::spinUntil([&] { return player->writePosition() >= first + n; });
        if (!ok)
            break;
        const auto out = block(first, false);
        for (int i = 0; i < n && ok; ++i) {
            float unfaded = 0.0f;
            const float want = expectedSample(pieces, 2, first + i, 0, &unfaded);
            ok = unfaded != 0.0f ? std::fabs(out[0][size_t(i)] - want) <= std::fabs(unfaded) * kFadeTolerance
                                 : out[0][size_t(i)] == want;
            EXPECT_TRUE(ok) << "frame " << first + i;
        }
    }
    stop.store(true);
    mixer.join();
    EXPECT_TRUE(ok);
}

// A new track's ring is fresh memory the filler has not reached: whatever
// the heap held before (here blocks of a ring's size full of a loud value),
// the read-ahead plays exact silence up to the first piece and then the
// file, past the ring's wrap, while a second thread refills it as the mixer
// does. The ring has its shape from construction on.
TEST_F(TrackPlayerTest, ANewTracksReadAheadPlaysSilenceThenTheFile)
{
    const struct Case
    {
        const char* name;
        std::vector<Piece> pieces;
        double from;
        // Widened to 5.1 and back before playing: the ring is made again.
        bool reshaped;
    } cases[] = {
        {"a piece after a gap", {{2, 0.75, 3.0, 0.0, 0, 0}}, 0.0, false},
        {"mono from mid-song", {{1, 1.5, 2.0, 0.5, 0, 0}}, 1.0, false},
        {"a ring made again while stopped", {{2, 0.5, 2.5, 0.0, 0, 0}}, 0.0, true},
    };
    constexpr float kLoud = 0.75f;
    const size_t ringBytes = size_t(ZuAudioTrackPlayer::kRingSeconds * kRate) * sizeof(float);
    for (const Case& c : cases) {
        TearDown();
        {
            std::vector<std::unique_ptr<float[]>> dirty;
            for (int i = 0; i < 8; ++i) {
                dirty.emplace_back(new float[ringBytes / sizeof(float)]);
                std::fill(dirty.back().get(), dirty.back().get() + ringBytes / sizeof(float), kLoud);
            }
        }
        SetUp();
        EXPECT_EQ(player->ringChannels(), 2) << c.name;
        EXPECT_EQ(player->ringSize(), int(ZuAudioTrackPlayer::kRingSeconds * kRate)) << c.name;
        setPieces(c.pieces);
        if (c.reshaped) {
            player->setBusType(kBusType51, 6);
            ASSERT_EQ(player->ringChannels(), 6) << c.name;
            player->setBusType(kBusTypeStereo, 2);
            ASSERT_EQ(player->ringChannels(), 2) << c.name;
        }
        const qint64 from = framesOf(c.from);
        startAt(c.from);
        bool had = true;
        block(from, false, &had);
        EXPECT_FALSE(had) << c.name << ": nothing plays before the first refill";

        const int n = rig->blockFrames();
        std::atomic<bool> stop{false};
        std::thread mixer([&] {
            while (!stop.load())
                player->fillReadAhead();
        });
        // To the track's end, past the ring's end and round again.
        qint64 last = 0;
        for (const Piece& p : c.pieces)
            last = std::max(last, framesOf(p.time + p.duration));
        ASSERT_GT(last - from, qint64(ZuAudioTrackPlayer::kRingSeconds * kRate)) << c.name;
        bool ok = true;
        qint64 silent = 0;
        for (qint64 first = from + n; first + n <= last && ok; first += n) {
            ok = orvanta::test::spinUntil([&] { return player->writePosition() >= first + n; });
            EXPECT_TRUE(ok) << c.name << ": the refill never reached frame " << first;
            const auto out = block(first, false);
            for (int ch = 0; ch < 2 && ok; ++ch) {
                for (int i = 0; i < n && ok; ++i) {
                    float unfaded = 0.0f;
                    const float want = expectedSample(c.pieces, 2, first + i, ch, &unfaded);
                    const float got = out[size_t(ch)][size_t(i)];
                    ok = got == want;
                    EXPECT_TRUE(ok) << c.name << ": frame " << first + i << " channel " << ch << " played " << got
                                    << ", not " << want;
                    silent += want == 0.0f ? 1 : 0;
                }
            }
        }
        stop.store(true);
        mixer.join();
        EXPECT_GT(silent, 0) << c.name << ": the gap before the piece was played";
    }
}

// The player over a fake play list: no project, no track, no clip.
class FakeListPlayerTest : public TrackPlayerTest
{
protected:
    ZuAudioTrackPlayer* makePlayer() override
    {
        list = std::make_unique<orvanta::test::FakeAudioTrack>();
        return new ZuAudioTrackPlayer(list.get());
    }
    void TearDown() override
    {
        TrackPlayerTest::TearDown();
        list.reset();
    }

    std::unique_ptr<orvanta::test::FakeAudioTrack> list;
};

TEST_F(FakeListPlayerTest, PlaysTheListsPiecesGivesEachBackAndFollowsItsNotices)
{
    const std::vector<Piece> pieces = {{2, 0.25, 0.5, 0.0, 0.125, 0}, {1, 1.0, 0.5, 2.0, 0, 0.25}};
    EXPECT_EQ(player->nodeName(), "Fake");
    EXPECT_EQ(player->track(), list.get());
    for (const Piece& p : pieces)
        list->addPiece(wave(p.fileChannels), p.time, p.duration, p.offset, p.fadeIn, p.fadeOut);
    list->name = QStringLiteral("Bass");
    list->rebuild();
    EXPECT_EQ(player->nodeName(), "Bass");
    player->adaptBusType();
    ASSERT_EQ(player->outputChannelCount(), 2);

    startAt(0.0);
    const int blocks = int(std::ceil(1.75 * kRate / rig->blockFrames()));
    expectPlayback(pieces, 0, blocks, [](qint64 f) { return f; }, "fake list");
    EXPECT_GT(list->taken.load(), 0);
    EXPECT_EQ(list->heldPieces(), 0);
    // Past the list's length the player stops giving output.
    bool had = true;
    block(framesOf(2.0), true, &had);
    EXPECT_FALSE(had);

    // A list whose owner is gone is no longer read.
    list->dropOwner();
    EXPECT_EQ(player->track(), nullptr);
    EXPECT_EQ(player->takePieceAt(0.5), nullptr);
    list->name = QStringLiteral("Gone");
    list->rebuild();
    EXPECT_EQ(player->nodeName(), "Bass");
}

// A project whose audio track holds two clips of WAV files, played through
// its track channel, the channel strip and the mixer's "Stereo Out".
class TrackPlayerProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("coded.wav"));
        ASSERT_TRUE(orvanta::test::writeCodedWave(path, 2, qint64(kFileSeconds * kRate)));
        rig = std::make_unique<ZuManualAudioRig>();
        ASSERT_TRUE(rig->isRunning());
        transport = rig->transport();
        // Before the mixer thread runs, which reads the clock.
        if (usesTestClock()) {
            clock = new ZuTestBlockClock;
            transport->setClock(clock);
        }
        mixer = new ZuAudioMixer(nullptr);
        mixer->createDefaultOutput();

        handler = new ZuMediaProjectHandler(nullptr, nullptr);
        project = new ZuMediaProject;
        project->retain();
        handler->setProject(project);
        auto* root = new ZuMediaTrack(ZuMediaTrack::kFolder);
        project->addChild(root);
        track = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0);
        ZuAudioTrackChannel* channel = track->audioTrackChannel();
        ASSERT_NE(channel, nullptr);
        player = qobject_cast<ZuAudioTrackPlayer*>(channel->trackPlayer());
        ASSERT_NE(player, nullptr);
        for (const Piece& p : pieces) {
            ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
            clip->setMediaFile(path);
            clip->setTimes(p.time, p.duration, p.offset);
        }
        track->rebuildPlayList();
        track->updateLength();
        player->adaptBusType();
    }
    void TearDown() override
    {
        if (transport)
            transport->stop();
        // The project's channel leaves the mixer before the controller
        // takes the media pool with it.
        if (handler)
            handler->closeProject();
        if (project)
            orvanta::test::NodeDeleter()(project);
        if (handler)
            handler->release();
        if (mixer)
            mixer->release();
        rig.reset();
    }

    // Otherwise the clock the stand-alone audio system gave the transport.
    virtual bool usesTestClock() const { return true; }

    // Channel by channel, every frame against the mix of the two clips;
    // counts the frames that carry a clip.
    int expectMix(const std::vector<std::vector<float>>& out, qint64 first, int frames)
    {
        int carrying = 0;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < frames; ++i) {
                float unfaded = 0.0f;
                const float want = expectedSample(pieces, 2, first + i, c, &unfaded);
                EXPECT_NEAR(out[size_t(c)][size_t(i)], want, std::fabs(want) * kMixTolerance)
                    << "frame " << first + i << " channel " << c;
                carrying += want != 0.0f;
            }
        }
        return carrying;
    }

    static constexpr double kMixTolerance = 1e-6;
    static constexpr double kPlaySeconds = 1.75;
    const std::vector<Piece> pieces = {{2, 0.25, 0.5, 0.0, 0, 0}, {2, 1.0, 0.5, 2.0, 0, 0}};
    QTemporaryDir dir;
    std::unique_ptr<ZuManualAudioRig> rig;
    ZuTransport* transport = nullptr;
    ZuTestBlockClock* clock = nullptr;
    ZuAudioMixer* mixer = nullptr;
    ZuMediaProjectHandler* handler = nullptr;
    ZuMediaProject* project = nullptr;
    ZuMediaTrack* track = nullptr;
    ZuAudioTrackPlayer* player = nullptr;
};

TEST_F(TrackPlayerProjectTest, TwoClipsReachTheDriverThroughChannelStripAndMixer)
{
    transport->locate(0.0, true);
    clock->frames.store(0);
    transport->start();
    const int n = rig->blockFrames();
    const int blocks = int(kPlaySeconds * kRate / n);
    int carrying = 0;
    for (int b = 0; b < blocks; ++b) {
        const qint64 first = qint64(b) * n;
        clock->frames.store(first);
        // The mixer's idle pass fills the ring; the block waits for it.
        ASSERT_TRUE(orvanta::test::spinUntil([&] {
            mixer->exportIdleWork();
            return player->writePosition() >= first + n;
        }));
        ASSERT_TRUE(rig->pump(1));
        const QVector<float> left = rig->captured(0, n);
        const QVector<float> right = rig->captured(1, n);
        carrying += expectMix({std::vector<float>(left.begin(), left.end()), std::vector<float>(right.begin(), right.end())},
                              first, n);
    }
    EXPECT_EQ(carrying, 2 * 2 * framesOf(0.5));
}

// A loaded project realised by the stand-alone audio system over its
// driver: a stored rate the driver runs takes the driver there (unless the
// device's rate is kept); a rate out of range, not a number or infinite
// leaves the driver's. The rate is the driver's afterwards, so the project
// writes it and the engine's blocks go on.
TEST(ProjectRealizeTest, TakesTheDriverToAStoredRateItRuns)
{
    const struct
    {
        const char* stored;
        bool keepDeviceRate;
        double rate;
    } cases[] = {
        {"44100", false, 44100}, {"96000", false, 96000}, {"44100", true, 48000}, {"100", false, 48000},
        {"nan", false, 48000},   {"inf", false, 48000},   {"-inf", false, 48000}, {"1e300", false, 48000},
    };
    const bool tags = classNameTags();
    setClassNameTags(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ZuManualAudioRig rig;
        ASSERT_TRUE(rig.isRunning());
        ASSERT_EQ(rig.system()->sampleRate(), kRate);
        const QByteArray text = QByteArrayLiteral("<ZuDocument><ZuNode><properties className=\"ZuMediaProject\" "
                                                  "name=\"P\" sampleRate=\"")
            + c.stored
            + QByteArrayLiteral("\"/><ZuNode><properties className=\"ZuMediaTrack\" name=\"Root\" "
                                "type=\"16\"/></ZuNode></ZuNode></ZuDocument>");
        orvanta::test::NodePtr<ZuMediaProject> project(ZuMediaProject::loadFromData(text, nullptr));
        ASSERT_NE(project, nullptr);
        EXPECT_TRUE(project->realize(c.keepDeviceRate));
        EXPECT_EQ(rig.system()->sampleRate(), c.rate);
        EXPECT_EQ(rig.system()->suspendDepth(), 0);
        EXPECT_TRUE(rig.pump(2));
        QDomDocument written;
        ASSERT_TRUE(written.setContent(nodeDocumentText(project.get(), QString())));
        const QDomElement properties = written.documentElement().firstChildElement().firstChildElement(
            QStringLiteral("properties"));
        EXPECT_EQ(properties.attribute(QStringLiteral("sampleRate")).toDouble(), c.rate);
    }
    setClassNameTags(tags);
}

// Every edit rebuilds the play list and the player reads the new pieces:
// they read their clip's own file object, opened on the GUI thread, so the
// media pool keeps one object for the file however often the clip changes.
TEST_F(TrackPlayerProjectTest, EditsDuringPlaybackKeepOneFileObject)
{
    constexpr int kEdits = 500;
    constexpr int kMixerThreadEdits = 3;
    ZuMediaClip* clip = track->clips().first();
    ZuMediaFile* file = clip->mediaFileObject();
    ASSERT_NE(file, nullptr);
    clock->frames.store(0);
    // With the export mark the test runs the idle passes itself.
    transport->startAt(0.0);
    for (int edit = 0; edit < kEdits; ++edit) {
        clip->setFadeIn(edit % 2 ? 0.01 : 0.02);
        mixer->exportIdleWork();
        ASSERT_GT(player->writePosition(), 0);
    }
    transport->stopAndRewind();
    // The mixer thread's own passes read pieces too.
    transport->start();
    for (int edit = 0; edit < kMixerThreadEdits; ++edit) {
        clip->setFadeOut(edit % 2 ? 0.01 : 0.02);
        ASSERT_TRUE(orvanta::test::spinUntil([&] { return player->writePosition() > 0; }));
    }
    transport->stop();

    ZuMediaPool* pool = ZuMediaPool::instance();
    ASSERT_NE(pool, nullptr);
    MediaFileReference* entry = pool->findReference(file);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->files().size(), 1);
    for (ZuMediaFile* object : entry->files())
        EXPECT_EQ(object->thread(), QThread::currentThread());
}

// A project closed while something else keeps it: its channel stays in the
// mixer, whose own idle passes go on reading the pieces while the controller
// empties the media pool. The pieces read the clip's file object, opened on
// the GUI thread; the mixer thread never makes or registers one of its own.
TEST_F(TrackPlayerProjectTest, ClosingAKeptProjectEmptiesThePoolWhileTheMixerReadsItsPieces)
{
    constexpr int kRounds = 12;
    // Inside the clips, so that every refill reads a piece.
    const double starts[] = {0.3, 1.1, 0.6, 1.3};
    ZuMediaClip* clip = track->clips().first();
    ZuMediaFile* file = clip->mediaFileObject();
    ASSERT_NE(file, nullptr);
    for (int round = 0; round < kRounds; ++round) {
        const double at = starts[round % 4];
        // The mixer thread refills from the new position while the pool empties.
        transport->locate(at, true);
        project->retain();
        handler->closeProject();
        ASSERT_TRUE(orvanta::test::spinUntil([&] { return player->writePosition() > framesOf(at); }));
        handler->setProject(project);
        clip->setFadeIn(round % 2 ? 0.01 : 0.02);
    }
    EXPECT_EQ(clip->mediaFileObject(), file);
    EXPECT_EQ(file->thread(), QThread::currentThread());
}

// A six-channel file joins a playing track's list and leaves it again while
// the audio thread renders blocks and the idle pass refills the read-ahead
// back to back. Arming the track routes its input in and out, and each
// routing adapts the channel's sources: the player widens to 5.1, and so
// does the channel. Once the file has left, a stereo layout narrows the
// player again. The idle pass reads the player's shape under the player's
// lock, the render under the process lock: every reshape holds both.
TEST_F(TrackPlayerProjectTest, OutputWidensAndNarrowsWhileTheIdlePassAndTheAudioRun)
{
    constexpr int kRounds = 12;
    constexpr int kSixChannels = 6;
    constexpr int kPassesPerShape = 3;
    const QString wide = dir.filePath(QStringLiteral("wide.wav"));
    ASSERT_TRUE(orvanta::test::writeCodedWave(wide, kSixChannels, qint64(kFileSeconds * kRate)));
    ZuAudioTrackChannel* channel = track->audioTrackChannel();
    ZuMediaDevices* devices = ZuMediaDevices::instance();
    ASSERT_NE(devices, nullptr);
    const QStringList inputs = devices->inputBusEntries(kMediaDeviceAudio, {});
    ASSERT_FALSE(inputs.isEmpty());
    auto* input = qobject_cast<ZuAudioProcess*>(devices->createInputBus(kMediaDeviceAudio, inputs.first()));
    ASSERT_NE(input, nullptr);
    channel->setInputSource(input);
    QGuiValue* record = channel->valueById(ZuAudioTrackChannel::RecordId);
    ASSERT_NE(record, nullptr);

    clock->frames.store(0);
    transport->start();
    ASSERT_TRUE(transport->isRunning());
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::atomic<int> blocks{0};
    // The mixer thread runs the pass every 35 ms; here it runs without a pause.
    std::thread idle([&] {
        while (!stop.load()) {
            mixer->threadWork();
            passes.fetch_add(1);
        }
    });
    std::thread audio([&] {
        while (!stop.load() && rig->pump(1))
            blocks.fetch_add(1);
    });
    // Both threads meet the shape the GUI thread has just made.
    const auto bothRun = [&] {
        const int pass = passes.load();
        const int block = blocks.load();
        return orvanta::test::spinUntil(
            [&] { return passes.load() >= pass + kPassesPerShape && blocks.load() >= block + kPassesPerShape; });
    };

    bool ran = true;
    for (int round = 0; round < kRounds && ran; ++round) {
        SCOPED_TRACE(round);
        ZuMediaClip* clip = track->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(wide);
        clip->setTimes(0.0, 1.0, 0.0);
        track->rebuildPlayList();
        record->setValue(1.0);
        EXPECT_EQ(player->outputChannelCount(), kSixChannels);
        EXPECT_EQ(player->ringChannels(), kSixChannels);
        EXPECT_EQ(channel->outputChannelCount(), kSixChannels);
        ran = bothRun();

        record->setValue(0.0);
        track->removeClip(clip);
        // The player never narrows by itself.
        EXPECT_EQ(player->outputChannelCount(), kSixChannels);
        player->setBusType(kBusTypeStereo, 0);
        EXPECT_EQ(player->outputChannelCount(), 2);
        EXPECT_EQ(player->ringChannels(), 2);
        ran = ran && bothRun();
    }
    stop.store(true);
    idle.join();
    audio.join();
    EXPECT_TRUE(ran) << "the idle pass and the audio thread ran throughout";
    channel->setInputSource(nullptr);
}

// The stand-alone audio system's own clock: the audio thread reads it for
// every block (the player through the transport, and the test) while the
// GUI thread starts, stops, locates and resyncs it and the mixer thread
// fills the read-ahead. The thread sanitizer sees every reader and writer.
class RealClockProjectTest : public TrackPlayerProjectTest
{
protected:
    bool usesTestClock() const override { return false; }
};

TEST_F(RealClockProjectTest, TheRealClockIsReadOnTheAudioThreadWhileTheGuiMovesIt)
{
    constexpr int kRounds = 100;
    constexpr int kBlocksPerStep = 2;
    constexpr double kResyncJump = 3.0;
    auto* real = dynamic_cast<ZuAudioClock*>(transport->clock());
    ASSERT_NE(real, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<qint64> lastSeen{0};
    std::thread audio([&] {
        while (!stop.load() && rig->pump(1)) {
            lastSeen.store(transport->samplePosition());
            blocks.fetch_add(1);
        }
    });
    // Lets the audio thread run a few blocks against the clock as it is.
    const auto audioRuns = [&] {
        const int from = blocks.load();
        return orvanta::test::spinUntil([&] { return blocks.load() >= from + kBlocksPerStep; });
    };
    bool ran = true;
    for (int round = 0; round < kRounds && ran; ++round) {
        const double at = (round % 4) * 0.25;
        transport->locate(at, true);
        ran = audioRuns();
        transport->start(0.0);
        ran = ran && audioRuns();
        real->syncSamples(qint64((at + kResyncJump) * kRate));
        ran = ran && audioRuns();
        real->syncSamples(real->clockSamplePosition() + 2);
        ran = ran && audioRuns();
        transport->stop();
        ran = ran && audioRuns();
    }
    stop.store(true);
    audio.join();
    ASSERT_TRUE(ran) << "the audio thread runs blocks throughout";
    // Stopped, the clock holds where the stop froze it, for every reader.
    const qint64 held = real->clockSamplePosition();
    EXPECT_EQ(lastSeen.load(), held);
    EXPECT_EQ(transport->samplePosition(), held);
}

// The offline export runs the mixer's idle pass after every block itself;
// the project controller's export finds the output's bus itself.
TEST_F(TrackPlayerProjectTest, ExportRendersTheSameMix)
{
    const QString direct = dir.filePath(QStringLiteral("export.wav"));
    const QString controller = dir.filePath(QStringLiteral("controller.wav"));
    ZuAudioFormat target;
    target.container = ZuAudioFormat::kWave;
    target.setSampleRate(kRate);
    target.setSampleFormat(ZuAudioFile::kSampleFloat);
    ASSERT_TRUE(rig->system()->exportAudio(mixer, transport, nullptr, mixer->defaultOutputChannel(), direct, target,
                                           0.0, kPlaySeconds));
    ASSERT_TRUE(handler->exportAudio(controller, target, 0.0, kPlaySeconds));
    for (const QString& path : {direct, controller}) {
        SCOPED_TRACE(path.toStdString());
        std::unique_ptr<ZuAudioFile> file(ZuAudioFile::create(path, nullptr));
        ASSERT_TRUE(file && file->load());
        const qint64 frames = framesOf(kPlaySeconds);
        ASSERT_EQ(file->frameCount(), frames);
        std::vector<std::vector<float>> out(2, std::vector<float>(size_t(frames)));
        float* pointers[] = {out[0].data(), out[1].data()};
        ASSERT_TRUE(file->readFrames(pointers, 0, frames, nullptr));
        EXPECT_EQ(expectMix(out, 0, int(frames)), 2 * 2 * framesOf(0.5));
    }
}

} // namespace
