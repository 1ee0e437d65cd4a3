/*
 * Builds a mixer, a transport and a test audio system for each test and checks the mixer's channel
 * list, its default output, its idle passes and its meter tick. Channel edits run directly on the
 * test's thread, while idle clients are called from the mixer's own thread. Tests of the latter
 * therefore share atomic counters with that thread and spin until they move. Clients and tones on
 * the stack must be taken out before they go, or the mixer must be. The mixer is released before
 * the transport and the system last.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "support/testwait.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutesttone.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The bus name the mixer reports when no bus is connected; it is never an empty string in these
// tests.
const QString kNotConnected = QStringLiteral("<nc>");

// Counts its idle steps; a closed gate holds a step until it opens.
class IdleCounter : public ZuAudioProcess
{
public:
    // Counts on entry and again on leaving, so "entered" and "finished" are equal just when no
    // step is in progress. It runs on the mixer's thread as well as on the test's, hence the
    // atomics; the empty loop holds the calling thread until the gate opens.
    void idleWork() override
    {
        entered.fetch_add(1);
        while (!gateOpen.load()) {
        }
        finished.fetch_add(1);
    }
    std::atomic<int> entered{0};
    std::atomic<int> finished{0};
    std::atomic<bool> gateOpen{true};
};

class AudioMixerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        system = std::make_unique<ZuTestAudioSys>();
        system->start();
        transport = new ZuTransport;
        mixer = new ZuAudioMixer(nullptr);
    }
    void TearDown() override
    {
        // A test may release the mixer or the transport itself; it then sets the pointer to null
        // so that nothing is released twice here.
        if (mixer)
            mixer->release();
        if (transport)
            transport->release();
        system.reset();
    }

    std::unique_ptr<ZuTestAudioSys> system;
    ZuTransport* transport = nullptr;
    ZuAudioMixer* mixer = nullptr;
};

TEST_F(AudioMixerTest, freshMixerIsEmptyAndUnconnected)
{
    EXPECT_TRUE(mixer->channels().isEmpty());
    EXPECT_EQ(mixer->defaultInputBusName(), kNotConnected);
    EXPECT_EQ(mixer->defaultOutputBusName(), kNotConnected);
    EXPECT_EQ(mixer->defaultOutputChannel(), nullptr);
    EXPECT_EQ(ZuAudioMixer::instance(), mixer);
}

TEST_F(AudioMixerTest, createDefaultOutputMakesOneStereoOut)
{
    const QStringList entries = ZuMediaDevices::instance()->outputBusEntries(kMediaDeviceAudio, {});
    ASSERT_FALSE(entries.isEmpty());
    mixer->createDefaultOutput();
    // The second call must find the output already made and add neither a channel nor a
    // connection.
    mixer->createDefaultOutput();
    ASSERT_EQ(mixer->channels().size(), 1);
    ZuAudioChannel* out = mixer->defaultOutputChannel();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->nodeName(), QStringLiteral("Stereo Out"));
    EXPECT_EQ(out->channelType(), ZuAudioChannel::kTypeDefaultOutput);
    EXPECT_TRUE(out->isMetering());
    EXPECT_EQ(mixer->defaultOutputBusName(), entries.first());
    auto* bus = qobject_cast<ZuAudioProcess*>(mixer->outputBus());
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->hasSource(out));

    // A track channel attaches to it once, however often it attaches.
    ZuAudioChannel* track = mixer->createChannel(ZuAudioChannel::kTypeAudioTrack, nullptr);
    track->attach();
    track->attach();
    EXPECT_EQ(out->sources(0).count(track), 1);
}

TEST_F(AudioMixerTest, noOutputBusMeansNoDefaultOutput)
{
    // The mixer goes before the system it runs on, and a new one is made after the new system is
    // there. TearDown then releases the new mixer.
    mixer->release();
    system.reset();
    system = std::make_unique<ZuTestAudioSys>(false, 2, 0);
    system->loadBlankSettings();
    mixer = new ZuAudioMixer(nullptr);
    ASSERT_TRUE(ZuMediaDevices::instance()->outputBusEntries(kMediaDeviceAudio, {}).isEmpty());
    mixer->createDefaultOutput();
    EXPECT_TRUE(mixer->channels().isEmpty());
}

TEST_F(AudioMixerTest, defaultOutputSignalsAndHandOver)
{
    QSignalSpy channelsChanged(mixer, &ZuAudioMixer::mixerChannelsHaveChanged);
    QSignalSpy outputChanged(mixer, &ZuAudioMixer::mixerDefaultOutputChannelChanged);
    mixer->createDefaultOutput();
    ZuAudioChannel* first = mixer->defaultOutputChannel();
    // The first output raises both signals. The second channel of that type raises only the list's
    // signal, giving 2 and 1, because the default stays with the first.
    EXPECT_EQ(channelsChanged.count(), 1);
    EXPECT_EQ(outputChanged.count(), 1);

    ZuAudioChannel* second = mixer->createChannel(ZuAudioChannel::kTypeDefaultOutput, nullptr);
    EXPECT_EQ(channelsChanged.count(), 2);
    EXPECT_EQ(outputChanged.count(), 1);
    EXPECT_EQ(mixer->defaultOutputChannel(), first);

    mixer->removeChannel(first);
    // The remaining output takes over as default but does not inherit the bus, so the mixer is
    // unconnected until a bus is chosen.
    EXPECT_EQ(mixer->defaultOutputChannel(), second);
    EXPECT_EQ(mixer->outputBus(), nullptr);
    EXPECT_EQ(mixer->defaultOutputBusName(), kNotConnected);
    EXPECT_EQ(mixer->channels(), QList<ZuAudioChannel*>{second});
    EXPECT_EQ(channelsChanged.count(), 2) << "a removal signals nothing";
    // Each suspension made during the edits has been undone; a depth above 0 would leave the
    // render stopped.
    EXPECT_EQ(system->suspendDepth(), 0);
}

TEST_F(AudioMixerTest, aChannelAddedTwiceIsListedOnce)
{
    QSignalSpy channelsChanged(mixer, &ZuAudioMixer::mixerChannelsHaveChanged);
    auto* channel = new ZuAudioChannel(ZuAudioChannel::kTypePlain, nullptr);
    mixer->addChannel(channel, 0, nullptr);
    mixer->addChannel(channel, 0, nullptr);
    EXPECT_EQ(mixer->channels().size(), 1);
    EXPECT_EQ(channelsChanged.count(), 1);
    // The mixer holds one reference: ours goes, the channel stays.
    channel->release();
    // Watches the channel after the test's own reference is gone. Removing it from the mixer drops
    // the last one, and the channel must then be destroyed.
    QPointer<ZuAudioChannel> alive(channel);
    mixer->removeChannel(channel);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(AudioMixerTest, exportMarkSwitchesTheIdlePass)
{
    IdleCounter client;
    mixer->addIdleClient(&client);
    mixer->addIdleClient(&client);
    EXPECT_EQ(mixer->idleClients().size(), 1);
    // The mixer thread's own timer runs the pass.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return client.finished.load() > 0; }));
    mixer->exportIdleWork();

    transport->startAt(0);
    ASSERT_TRUE(transport->isOffline());
    // Passes already running end; then the thread skips.
    mixer->removeIdleClient(&client);
    mixer->addIdleClient(&client);
    // This count can be compared exactly because the thread skips its passes while the transport
    // is offline. The client was taken out and added again to make sure no earlier pass is still
    // counting.
    const int before = client.finished.load();
    // The ordinary pass does nothing during an export, while exportIdleWork runs exactly one step,
    // on the calling thread.
    mixer->threadWork();
    EXPECT_EQ(client.finished.load(), before);
    mixer->exportIdleWork();
    EXPECT_EQ(client.finished.load(), before + 1);
    transport->stopAndRewind();
    mixer->removeIdleClient(&client);
    EXPECT_TRUE(mixer->idleClients().isEmpty());
}

// The idle pass rests once the transport has stood for a while; a wake
// runs it at once, and while the transport plays it never rests.
TEST_F(AudioMixerTest, theIdlePassRestsWhileTheTransportStands)
{
    using orvanta::test::spinUntil;
    IdleCounter client;
    mixer->addIdleClient(&client);
    ASSERT_TRUE(spinUntil([&] { return mixer->isIdlePassResting(); }));
    const int rested = client.finished.load();
    // Three intervals are long enough for the timer to have run further passes if it were not
    // resting.
    orvanta::test::spinFor(3 * ZuAudioMixer::kIdleIntervalMs);
    EXPECT_EQ(client.finished.load(), rested) << "no pass while it rests";
    mixer->wakeIdlePass();
    EXPECT_TRUE(spinUntil([&] { return client.finished.load() > rested; })) << "a wake runs a pass";

    transport->start(0);
    mixer->wakeIdlePass();
    const int started = client.finished.load();
    // Asks for more passes than kQuietPassesBeforeRest, so a pass that took playback for quiet
    // would have gone to rest before this was reached.
    EXPECT_TRUE(spinUntil([&] { return client.finished.load() > started + ZuAudioMixer::kQuietPassesBeforeRest; }));
    EXPECT_FALSE(mixer->isIdlePassResting()) << "playback keeps the passes";
    transport->stop();
    EXPECT_TRUE(spinUntil([&] { return mixer->isIdlePassResting(); }));
    mixer->removeIdleClient(&client);
}

// The meter tick rests once every meter shows 0 and a peak of the render
// wakes it: the meter shows the peak and falls to 0 again.
TEST_F(AudioMixerTest, metersFallToZeroAndAPeakWakesTheRestingTick)
{
    using orvanta::test::spinUntil;
    ZuTestTone tone(2, 0.5f);
    ZuAudioChannel* channel = mixer->createChannel(ZuAudioChannel::kTypePlain, nullptr);
    channel->addSource(&tone, true);
    channel->setMetering(true);
    // Joining makes each render complete before the test goes on, so blockWork is never changed
    // while the block runs.
    const auto render = [&] {
        // On a thread of its own, as the driver's.
        std::thread([&] {
            system->testDevice()->blockWork = [&] { channel->process(); };
            system->testDevice()->runBlock();
            system->testDevice()->blockWork = nullptr;
        }).join();
    };
    // The second round begins with the tick at rest, so its peak has to wake it. The limit of 0.4
    // leaves room for a peak of 0.5 to fall a little before the test reads it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tone.setValue(0.5f);
        render();
        EXPECT_TRUE(spinUntil([&] { return channel->meterValue(0)->value() > 0.4; })) << "the peak is shown";
        tone.setValue(0.0f);
        render();
        EXPECT_TRUE(spinUntil([&] { return channel->meterValue(0)->value() == 0.0 && mixer->isMeterTickResting(); }))
            << "the meter falls to 0 and the tick rests";
    }
    channel->removeSource(&tone, -1);
    mixer->removeChannel(channel);
}

TEST_F(AudioMixerTest, destructionWaitsForARunningPass)
{
    IdleCounter client;
    client.gateOpen.store(false);
    mixer->addIdleClient(&client);
    // Waits until the mixer's thread is held inside idleWork, so that the release below really
    // meets a running pass.
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return client.entered.load() > 0; }));
    // Opened from another thread because release blocks until the pass ends; opening it afterwards
    // on this thread would never be reached.
    std::thread opener([&] { client.gateOpen.store(true); });
    mixer->release();
    mixer = nullptr;
    opener.join();
    // Equal counts show that release did not return in the middle of a step. The client is on the
    // stack, so a later pass would use a dead object.
    EXPECT_EQ(client.entered.load(), client.finished.load());
}

TEST_F(AudioMixerTest, aTransportReleasedFirstStaysReadableForTheThread)
{
    IdleCounter client;
    mixer->addIdleClient(&client);
    transport->release();
    transport = nullptr;
    const int seen = client.finished.load();
    // One more finished step could belong to a pass that began before the release. Two or more
    // mean that at least one whole pass ran without the transport.
    EXPECT_TRUE(orvanta::test::spinUntil([&] { return client.finished.load() > seen + 1; }));
    mixer->removeIdleClient(&client);
}

TEST_F(AudioMixerTest, selectChannelSelectsOnlyThatOne)
{
    ZuAudioChannel* a = mixer->createChannel(ZuAudioChannel::kTypePlain, nullptr);
    ZuAudioChannel* b = mixer->createChannel(ZuAudioChannel::kTypePlain, nullptr);
    mixer->selectChannel(b);
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(b->selected());
}

} // namespace
