// The plug-in audio driver inside a host: a test host calls process on its
// own thread with its own buffers, as a host's audio thread does.
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zumox3componentaudio.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/driver/zupluginaudioproxy.h"
#include "audio/izuplughostinfo.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zuclock.h"
#include "audio/zuplugininstancecount.h"
#include "audio/zutestramp.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "support/testwait.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Mode that SetUp hands to ZuAudioSys::create; the tests need the device made for it to be a
// ZuPluginAudio, and SetUp asserts that.
constexpr int kModeInHost = 3;
// Rate in force when a test body starts. Positions given as seconds * kRate are host frames, so 3
// seconds is 144000.
constexpr double kRate = 48000.0;
// Capacity of a host channel. It has to exceed 2048, the longest block processed here, because
// frame 2048 is read afterwards to see that nothing was written past the end.
constexpr int kMaxFrames = 4096;
// The ramp values the tests expect are zero or positive, so a negative sample can only be one that
// was left alone.
constexpr float kUntouched = -7.0f;

// A plug-in instance's process object as the driver sees it: an audio
// process with host information, here a ramp (see ZuTestRamp).
class HostedSource : public ZuTestRamp, public IZuPlugHostInfo
{
public:
    // The one count answers for inputs and outputs alike, so a source made with 2 is stereo both
    // ways.
    explicit HostedSource(int channels = 2) : m_channels(channels) {}

    // Frame count of each render call in order, which shows how the driver cut up a host block:
    // {1024, 1024} for one block of 2048 prepared at 1024.
    std::vector<int> seen() const { return renderedFrames(); }

    // The host's transport as this instance reports it (any thread).
    std::atomic<double> hostFrames{-1.0};
    std::atomic<bool> hostPlaying{false};
    std::atomic<double> hostTempo{120.0};
    std::atomic<int> hostNumerator{4};
    std::atomic<int> hostDenominator{4};

    void reservedNotification1() override {}
    quintptr hostHandle() override { return 0; }
    int inputChannelCount() override { return m_channels; }
    using ZuAudioProcess::outputChannelCount;
    // Declaring this name here hides the base class's other overloads of it, hence the
    // using-declaration above.
    int outputChannelCount() override { return m_channels; }
    // Counted in frames, not seconds; a test that means second 2 stores 2.0 * kRate, which is
    // 96000.
    double samplePosition() override { return hostFrames.load(); }
    double quarterPosition() override { return 0.0; }
    bool isPlaying() override { return hostPlaying.load(); }
    bool isRecording() override { return false; }
    double tempo() override { return hostTempo.load(); }
    bool hasTempo() override { return true; }
    double reservedReal1() override { return 0.0; }
    double reservedReal2() override { return 0.0; }
    double reservedReal3() override { return 0.0; }
    bool reservedFlag1() override { return false; }
    // The two halves are loaded one after the other, not as a pair, so a test stores both before
    // it runs a host block.
    TimeSignature timeSignature() override { return {hostNumerator.load(), hostDenominator.load()}; }
    std::string hostName() override { return "test host"; }
    std::string hostVendor() override { return "Vendor"; }
    bool reservedFlag2() override { return false; }
    bool reservedFlag3() override { return false; }
    void reservedNotification2() override {}
    void attachHostProject() override {}
    void detachHostProject() override {}

private:
    int m_channels;
};

// A clock that keeps the time it is set to (a freeze keeps it where it
// is), and the frames it is synced to.
class HeldClock : public ZuClock
{
public:
    double setTime(double seconds) override
    {
        // A value at or below kFreeze leaves the held time alone. The caller gets the time now in
        // force in both cases.
        if (seconds > kFreeze)
            m_seconds = seconds;
        return m_seconds;
    }
    // The argument is ignored and time does not run on by itself, so a position read after a tick
    // depends on what was set and not on how long the test took.
    double time(double) override { return m_seconds; }
    // Records the call without moving the held time, so a test can tell a sync from a locate.
    void syncSamples(qint64 position) override { synced.push_back(position); }

    // One entry per sync, in frames. Its size shows how often the clock was synced, not just where
    // to.
    std::vector<qint64> synced;

private:
    double m_seconds = 0.0;
};

// Host buffers: planar channels of kMaxFrames, every sample kUntouched.
struct HostBuffers
{
    // The samples are allocated first and the pointers taken from them afterwards. They stay valid
    // because no channel is resized later.
    explicit HostBuffers(int channels = 2)
        : data(size_t(channels), std::vector<float>(kMaxFrames, kUntouched))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float** channels() { return pointers.data(); }
    // Indexes are not checked; frame has to stay below kMaxFrames.
    float at(int channel, int frame) const { return data[size_t(channel)][size_t(frame)]; }

    std::vector<std::vector<float>> data;
    // Points into data of this same object. A copied HostBuffers would still point at the samples
    // of the one it was copied from, so pass it by reference.
    std::vector<float*> pointers;
};

// The in-host audio system as the plug-in object makes it, with a
// transport before it.
class PluginAudioTest : public ::testing::Test
{
protected:
    // The assertions stop SetUp at the first missing object, and googletest then skips the test
    // body but still runs TearDown.
    void SetUp() override
    {
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("orvanta.ini")), QSettings::IniFormat);
        m_transport = new ZuTransport;
        m_system = ZuAudioSys::create(kModeInHost, *m_settings, true, nullptr);
        ASSERT_NE(m_system, nullptr);
        m_driver = dynamic_cast<ZuPluginAudio*>(m_system->device());
        ASSERT_NE(m_driver, nullptr);
        // The qualified name bypasses virtual dispatch. A plain setSampleRate call on this object
        // refuses a rate other than the current one, as the first test shows, so this is how the
        // tests play the host setting its rate.
        ASSERT_TRUE(m_driver->ZuPluginAudio::setSampleRate(kRate));
    }

    // Undoes SetUp in reverse: clients leave the driver before the test drops its reference to
    // them, then the system goes, then the transport. A source that a test has already removed is
    // removed a second time here, so removeClient has to accept a key it no longer knows.
    void TearDown() override
    {
        for (HostedSource* source : m_sources) {
            if (m_driver)
                m_driver->removeClient(static_cast<ZuAudioProcess*>(source));
            source->release();
        }
        m_system->release();
        m_transport->release();
    }

    // Registers a new source and notes it in m_sources, which makes TearDown responsible for it. A
    // test must not release the returned pointer itself.
    HostedSource* connect(int channels = 2)
    {
        auto* source = new HostedSource(channels);
        m_sources.push_back(source);
        m_driver->connectComponent(source);
        return source;
    }

    void process(HostedSource* source, HostBuffers& in, HostBuffers& out, unsigned frames)
    {
        // The driver finds a client by the address of its ZuAudioProcess base. HostedSource has
        // more than one base, so an address taken through another could differ; the same cast is
        // therefore used for process, proxy and removeClient.
        m_driver->process(static_cast<ZuAudioProcess*>(source), in.channels(), out.channels(), frames);
    }

    // Declared before m_settings and so destroyed after it: QSettings writes pending changes in
    // its destructor, and the folder must still exist then.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    ZuTransport* m_transport = nullptr;
    ZuAudioSys* m_system = nullptr;
    // Borrowed from m_system, which is why TearDown does not release it.
    ZuPluginAudio* m_driver = nullptr;
    // Sources on which the test holds a reference until TearDown.
    std::vector<HostedSource*> m_sources;
};

TEST_F(PluginAudioTest, TheComponentDriverAnswersForTheHost)
{
    EXPECT_EQ(m_driver->ZuObject::name(), QStringLiteral("ZuMox3PluginAudio"));
    EXPECT_EQ(m_driver->driverNames(), QStringList{QStringLiteral("MOX3 Host Application")});
    EXPECT_EQ(m_driver->currentDriverName(), QStringLiteral("MOX3 Plugin Host"));
    EXPECT_TRUE(m_driver->selectDriver(0));
    // Both lists hold a single entry, so index 0 is accepted and index 1 is already out of range.
    EXPECT_FALSE(m_driver->selectDriver(1));
    EXPECT_EQ(m_driver->clockSourceNames(), QStringList{QStringLiteral("MOX Host Application")});
    EXPECT_EQ(m_driver->clockSourceCount(), 1);
    EXPECT_TRUE(m_driver->selectClockSource(0));
    EXPECT_FALSE(m_driver->selectClockSource(1));
    EXPECT_TRUE(m_driver->isRunning());
    // The rate list is the host's one rate and is never refilled.
    ASSERT_TRUE(m_driver->ZuPluginAudio::setSampleRate(44100.0));
    EXPECT_EQ(m_driver->updateSampleRates(), 1);
    EXPECT_EQ(m_driver->sampleRateNames(), QStringList{QStringLiteral("44100")});
    // The driver-device interface cannot change the host's rate.
    EXPECT_TRUE(m_driver->setSampleRate(44100.0));
    EXPECT_FALSE(m_driver->setSampleRate(kRate));
    // The refused change must leave no trace: driver and audio system both stay at 44100.
    EXPECT_EQ(m_driver->sampleRate(), 44100.0);
    EXPECT_EQ(m_system->sampleRate(), 44100.0);
}

// A host may send fewer frames than it announced. Such a block has to be rendered at its own
// length while the buffers keep the prepared size, since resizing them would reach the whole graph
// from the audio thread.
TEST_F(PluginAudioTest, AShorterBlockRendersItsOwnFramesWithoutReshapingTheGraph)
{
    ASSERT_TRUE(m_driver->setBlockSize(1024));
    HostedSource* source = connect();
    EXPECT_EQ(m_system->blockSize(), 1024);
    HostBuffers in;
    HostBuffers out;
    process(source, in, out, 512);
    process(source, in, out, 512);
    EXPECT_EQ(source->seen(), (std::vector<int>{512, 512}));
    // The prepared size stays: nothing was broadcast from the host's thread.
    EXPECT_EQ(m_system->blockSize(), 1024);
    EXPECT_EQ(source->output()->frameCount(), 1024);
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(source))->hostBlockSize(), 1024);
    for (int c = 0; c < 2; ++c) {
        // Both blocks went into the same host buffer, so the second one is what remains. The ramp
        // ran on through the first 512 frames: channel 1 holds 1512 at frame 0 and 2023 at frame
        // 511.
        EXPECT_EQ(out.at(c, 0), float(c * 1000 + 512));
        EXPECT_EQ(out.at(c, 511), float(c * 1000 + 1023));
        // First frame after the block; a copy of the full prepared 1024 frames would have
        // overwritten it.
        EXPECT_EQ(out.at(c, 512), kUntouched);
    }
}

// Slicing must not be audible: one block of 2048 has to give the same samples as two blocks of
// 1024.
TEST_F(PluginAudioTest, ALongBlockEqualsPreparedSlicesAndAShortOneWritesOnlyItsFrames)
{
    ASSERT_TRUE(m_driver->setBlockSize(1024));
    HostedSource* source = connect();
    HostBuffers in;
    HostBuffers whole;
    process(source, in, whole, 2048);
    EXPECT_EQ(source->seen(), (std::vector<int>{1024, 1024}));

    // Takes the ramp back to its start. Without this the next block would begin at 2048 and could
    // not match the first half of whole.
    source->restart();
    HostBuffers first;
    HostBuffers second;
    process(source, in, first, 1024);
    process(source, in, second, 1024);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 1024; ++i) {
            // An assertion rather than an expectation, so a mismatch ends the test at once instead
            // of reporting up to 4096 samples.
            ASSERT_EQ(whole.at(c, i), first.at(c, i)) << c << " " << i;
            ASSERT_EQ(whole.at(c, 1024 + i), second.at(c, i)) << c << " " << i;
        }
        EXPECT_EQ(whole.at(c, 2048), kUntouched);
    }

    source->restart();
    HostBuffers shortBlock;
    process(source, in, shortBlock, 300);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(shortBlock.at(c, 299), float(c * 1000 + 299));
        EXPECT_EQ(shortBlock.at(c, 300), kUntouched);
        // Last frame of a prepared slice. Frame 300 catches a copy that is one frame too long,
        // this one a copy of the whole slice.
        EXPECT_EQ(shortBlock.at(c, 1023), kUntouched);
    }
}

// Two calls that have to be harmless: a block of zero frames, which neither renders nor moves the
// driver's time, and a block for an object that was not registered, which leaves the output as it
// was.
TEST_F(PluginAudioTest, EmptyBlocksAndUnknownKeysChangeNothing)
{
    HostedSource* source = connect();
    HostBuffers in;
    HostBuffers out;
    process(source, in, out, 0);
    EXPECT_EQ(m_driver->samplePosition(), 0.0);
    EXPECT_EQ(m_driver->systemTime(), 0.0);
    EXPECT_EQ(source->renders(), 0);

    // Made without connect, so the driver has no key for it and TearDown does not know it; the
    // test releases it itself below.
    auto* stranger = new HostedSource;
    m_driver->process(static_cast<ZuAudioProcess*>(stranger), in.channels(), out.channels(), 256);
    EXPECT_EQ(out.at(0, 0), kUntouched);
    EXPECT_EQ(out.at(1, 255), kUntouched);
    // The unknown key must not fall back to the one client that is registered.
    EXPECT_EQ(source->renders(), 0);
    EXPECT_EQ(m_driver->clientInputBuffer(static_cast<ZuAudioProcess*>(stranger), 0), nullptr);
    stranger->release();
}

TEST_F(PluginAudioTest, ProxiesAreNamedAfterTheLiveInstances)
{
    // The count goes up before connect because the proxy takes its number from it: the first gets
    // 1, the second 2.
    ZuPluginInstanceCount::add();
    HostedSource* first = connect();
    ZuPluginInstanceCount::add();
    HostedSource* second = connect();
    const QStringList firstInputs = m_driver->proxy(static_cast<ZuAudioProcess*>(first))->inputChannelNames();
    const QStringList secondOutputs = m_driver->proxy(static_cast<ZuAudioProcess*>(second))->outputChannelNames();
    // The counter is not tied to this fixture, so the two adds are undone here to leave it
    // unchanged for later tests.
    ZuPluginInstanceCount::remove();
    ZuPluginInstanceCount::remove();
    EXPECT_EQ(firstInputs, (QStringList{QStringLiteral("In (1) 1"), QStringLiteral("In (1) 2")}));
    // Asked for after the count has gone back down, yet still numbered 2: a proxy keeps the number
    // it was given.
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(second))->inputChannelNames().value(0),
              QStringLiteral("In (2) 1"));
    EXPECT_EQ(secondOutputs.value(1), QStringLiteral("Out (2) 2"));
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(first))->driverNames(),
              QStringList{QStringLiteral("MOX3 Proxy Audio")});
    // The driver's own names come from the primary client's channel counts.
    EXPECT_EQ(m_driver->inputChannelNames(), (QStringList{QStringLiteral("In 1"), QStringLiteral("In 2")}));
    EXPECT_EQ(m_driver->outputChannelNames(), (QStringList{QStringLiteral("Out 1"), QStringLiteral("Out 2")}));
}

// The first client to connect is the primary, and its blocks alone advance the driver's position.
// When it leaves, the remaining client with the lowest address takes over and the position runs
// on.
TEST_F(PluginAudioTest, ThePrimaryClientPassesToTheLowestKeyAndAloneMovesTheDriverTime)
{
    // A braced list is evaluated from left to right, so sources[0] is certain to have connected
    // first.
    std::vector<HostedSource*> sources = {connect(), connect(), connect()};
    HostedSource* primary = sources[0];
    EXPECT_EQ(m_driver->primaryClient(), primary);
    // A second registration of the same object changes nothing.
    m_driver->connectComponent(primary);
    EXPECT_EQ(m_driver->clients().size(), 3);

    HostBuffers in;
    HostBuffers out;
    process(sources[1], in, out, 256);
    // The block of a secondary client leaves the shared position at 0; otherwise three instances
    // would advance it three times per host cycle.
    EXPECT_EQ(m_driver->samplePosition(), 0.0);
    process(primary, in, out, 256);
    EXPECT_EQ(m_driver->samplePosition(), 256.0);
    // System time is in nanoseconds: 256 frames at 48000 Hz are about 5333333.3 ns.
    EXPECT_NEAR(m_driver->systemTime(), 256.0 * 1e9 / kRate, 1e-3);

    m_driver->removeClient(static_cast<ZuAudioProcess*>(primary));
    // Allocation order says nothing about address order, so the expected successor is worked out
    // from the pointers themselves.
    ZuAudioProcess* lowest = std::min(static_cast<ZuAudioProcess*>(sources[1]), static_cast<ZuAudioProcess*>(sources[2]));
    EXPECT_EQ(m_driver->primaryClient(), lowest);
    EXPECT_EQ(m_driver->clients().size(), 2);
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(primary)), nullptr);
    process(primary, in, out, 256);
    // The former primary is an unknown key by now, so its block does not count.
    EXPECT_EQ(m_driver->samplePosition(), 256.0);
    m_driver->process(lowest, in.channels(), out.channels(), 128);
    // 256 + 128: the new primary continues from the position reached and does not start at 0.
    EXPECT_EQ(m_driver->samplePosition(), 384.0);
}

TEST_F(PluginAudioTest, BadRatesAndBlockSizesAreRefused)
{
    ASSERT_TRUE(m_driver->setBlockSize(512));
    // NaN and infinity need their own refusal: every ordered comparison with NaN is false, so a
    // plain "rate <= 0" would let it through, and infinity is greater than zero.
    const double rates[] = {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(m_driver->ZuPluginAudio::setSampleRate(rate));
        EXPECT_EQ(m_driver->sampleRate(), kRate);
        EXPECT_EQ(m_system->sampleRate(), kRate);
    }
    for (int frames : {0, -5}) {
        SCOPED_TRACE(frames);
        EXPECT_FALSE(m_driver->setBlockSize(frames));
        // A refused size has to leave the 512 set above in force in the driver and in the system,
        // not just return false.
        EXPECT_EQ(m_driver->blockSize(), 512);
        EXPECT_EQ(m_system->blockSize(), 512);
    }
    // A good pair reaches the audio system and the proxies.
    HostedSource* source = connect();
    EXPECT_TRUE(m_driver->setBlockSize(256));
    EXPECT_TRUE(m_driver->ZuPluginAudio::setSampleRate(44100.0));
    EXPECT_EQ(m_system->blockSize(), 256);
    EXPECT_EQ(m_system->sampleRate(), 44100.0);
    // A size set through setBlockSize does reshape the buffers of a connected client, unlike a
    // short block passed to process.
    EXPECT_EQ(source->output()->frameCount(), 256);
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(source))->hostBlockSize(), 256);
    EXPECT_EQ(m_driver->proxy(static_cast<ZuAudioProcess*>(source))->sampleRate(), 44100.0);
}

// The transport follows the host only through its tick, and only while
// "SyncToHost" is on.
class PluginAudioFollowTest : public PluginAudioTest
{
protected:
    // The base has to run first, since it makes the transport and the driver used here. The source
    // comes from connect, so TearDown takes care of it.
    void SetUp() override
    {
        PluginAudioTest::SetUp();
        m_clock = new HeldClock;
        m_transport->setClock(m_clock);
        m_source = connect();
    }

    // One block from the only client, and therefore from the primary. The samples are thrown away;
    // what matters is the transport state the driver picks up from the source, so set that before
    // calling this.
    void hostBlock()
    {
        HostBuffers in;
        HostBuffers out;
        process(m_source, in, out, 256);
    }

    void setSyncToHost(bool on)
    {
        m_transport->valueByName(QStringLiteral("SyncToHost"))->setValue(on ? 1.0 : 0.0);
    }

    HeldClock* m_clock = nullptr;
    HostedSource* m_source = nullptr;
};

// The host's values all differ from the transport's own (90 against 120, 6/8 against 4/4, second 5
// against 0), so one that slipped through would show.
TEST_F(PluginAudioFollowTest, WithSyncToHostOffHostBlocksNeverMoveTheTransport)
{
    setSyncToHost(false);
    m_source->hostPlaying = true;
    m_source->hostTempo = 90.0;
    m_source->hostNumerator = 6;
    m_source->hostDenominator = 8;
    m_source->hostFrames = 5.0 * kRate;
    hostBlock();
    // The tick is run as well, because that is where following would take place.
    m_transport->tick();
    EXPECT_FALSE(m_transport->isRunning());
    EXPECT_EQ(m_transport->tempo(), 120.0);
    EXPECT_EQ(m_transport->numerator(), 4.0);
    EXPECT_EQ(m_transport->position(), 0.0);
    EXPECT_TRUE(m_clock->synced.empty());
}

TEST_F(PluginAudioFollowTest, APlayingHostIsFollowedOnTheTick)
{
    setSyncToHost(true);
    m_source->hostPlaying = true;
    m_source->hostTempo = 90.0;
    m_source->hostNumerator = 6;
    m_source->hostDenominator = 8;
    m_source->hostFrames = 3.0 * kRate;
    hostBlock();
    // Nothing happens on the host's thread.
    EXPECT_FALSE(m_transport->isRunning());
    EXPECT_EQ(m_transport->tempo(), 120.0);
    m_transport->tick();
    EXPECT_TRUE(m_transport->isRunning());
    EXPECT_EQ(m_transport->tempo(), 90.0);
    EXPECT_EQ(m_transport->numerator(), 6.0);
    EXPECT_EQ(m_transport->denominator(), 8.0);
    // Second 3 at 48000 Hz, so a single sync to frame 144000.
    EXPECT_EQ(m_clock->synced, (std::vector<qint64>{qint64(3.0 * kRate)}));
    // A tick without a new block changes nothing more.
    m_transport->tick();
    EXPECT_EQ(m_clock->synced.size(), 1u);
}

// A host that stands still stops a running transport. Its position is taken over only where the
// two differ by more than the threshold, so rounding noise does not cause a locate.
TEST_F(PluginAudioFollowTest, AStandingHostStopsTheTransportAndLocatesBeyondTheThreshold)
{
    setSyncToHost(true);
    struct Case
    {
        const char* name;
        double transportAt;
        double expected;
    };
    // With the host at 2.0 s, a transport at 2.000001 is 0.000001 s away and keeps its place,
    // while one at 2.1 is 0.1 s away and goes to 2.0.
    const Case cases[] = {
        {"within 0.00001 s", 2.000001, 2.000001},
        {"beyond", 2.1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_transport->locate(c.transportAt);
        // Started first so that the stop can be observed.
        m_transport->start(0);
        ASSERT_TRUE(m_transport->isRunning());
        m_source->hostPlaying = false;
        m_source->hostFrames = 2.0 * kRate;
        hostBlock();
        m_transport->tick();
        EXPECT_FALSE(m_transport->isRunning());
        // The position is compared after a second tick with no host block in between; the check
        // does not say on which of the two ticks the locate happens.
        m_transport->tick();
        // The comparison allows a few units in the last place, far less than the microsecond that
        // separates 2.000001 from 2.0.
        EXPECT_DOUBLE_EQ(m_transport->position(), c.expected);
    }
}

// A test host's audio thread streams one client while the configuring
// thread registers and removes others.
TEST_F(PluginAudioTest, ClientsComeAndGoWhileAnotherStreams)
{
    ASSERT_TRUE(m_driver->setBlockSize(256));
    HostedSource* streaming = connect();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // The host thread just raises this flag; the expectation is made once on the test's own thread
    // after the join.
    std::atomic<bool> wrong{false};
    std::thread host([&] {
        HostBuffers in;
        HostBuffers out;
        // Ramp value due at frame 0 of the next block. Channel 1 adds 1000, so the third block
        // must run from 1512 to 1767. A skipped, repeated or half-written block breaks the
        // sequence.
        int next = 0;
        while (!stop.load()) {
            m_driver->process(static_cast<ZuAudioProcess*>(streaming), in.channels(), out.channels(), 256);
            // Each block continues the source's ramp where the last ended.
            if (out.at(1, 0) != float(1000 + next) || out.at(1, 255) != float(1000 + next + 255))
                wrong.store(true);
            next += 256;
            blocks.fetch_add(1);
        }
    });
    int changes = 0;
    // Each attempt connects, removes and releases one source. The wait ends after at least 20 such
    // changes and 200 streamed blocks, so neither thread can finish before the other has done real
    // work.
    const bool done = orvanta::test::spinUntil([&] {
        auto* other = new HostedSource;
        m_driver->connectComponent(other);
        m_driver->removeClient(static_cast<ZuAudioProcess*>(other));
        // Released straight after its removal and not listed in m_sources, so the driver must have
        // let go of it by the time removeClient returns.
        other->release();
        ++changes;
        return changes >= 20 && blocks.load() >= 200;
    });
    // Stop and join come before the expectations: the thread uses this function's locals by
    // reference, and destroying a std::thread that is still joinable ends the program.
    stop.store(true);
    host.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(wrong.load());
    EXPECT_EQ(m_driver->clients().size(), 1);
    // The sources that came and went, whatever their addresses, must not have taken the primary
    // role from the one that stayed.
    EXPECT_EQ(m_driver->primaryClient(), streaming);
}

} // namespace
