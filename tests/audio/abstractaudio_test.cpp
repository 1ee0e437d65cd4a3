/*
 * Checks the answers ZuAbstractAudio gives on its own and, through ZuTestAudio, how drivers are
 * selected and blocks rendered. Selecting a driver notifies the client and provides an audio
 * device; runBlock() then runs the test's blockWork and tells whether it rendered. Muting gates
 * the blocks, and setMuted(true) also waits for a block already running. The last test puts block
 * and mute on separate threads and steers them with atomic flags.
 */
#include "audio/driver/iaudioclient.h"
#include "audio/driver/zuabstractaudio.h"
#include "audio/zuaudiodevice.h"
#include "zutestaudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct RecordingClient : IAudioClient
{
    void driverAboutToChange() override { log.append(QStringLiteral("about")); }
    void driverChanged() override { log.append(QStringLiteral("changed")); }
    QStringList log;
};

TEST(AbstractAudioTest, baseAnswers)
{
    ZuAbstractAudio base(nullptr);
    // Asked twice, because the list must still have 13 names and not grow with each call.
    for (int round = 0; round < 2; ++round) {
        const QStringList names = base.sampleRateNames();
        ASSERT_EQ(names.size(), 13);
        EXPECT_EQ(names.first(), QStringLiteral("11025"));
        EXPECT_EQ(names.at(3), QStringLiteral("44100"));
        EXPECT_EQ(names.last(), QStringLiteral("384000"));
    }
    EXPECT_EQ(base.currentSampleRateIndex(), 4); // 48000
    // The base answers false and still takes the rate: the index moves from 4 to 3.
    EXPECT_TRUE(base.setSampleRate(44100.0) == false);
    EXPECT_EQ(base.currentSampleRateIndex(), 3);
    // A rate that is not in the list falls back to index 0.
    base.setSampleRate(12345.0);
    EXPECT_EQ(base.currentSampleRateIndex(), 0);
    EXPECT_EQ(base.sampleRateAt(12), 384000.0);
    // Valid indexes are 0 to 12; beyond either end the rate is 0.
    EXPECT_EQ(base.sampleRateAt(13), 0.0);
    EXPECT_EQ(base.sampleRateAt(-1), 0.0);
    EXPECT_EQ(base.currentBufferSizeName(), QStringLiteral("1024"));
    EXPECT_EQ(base.bufferSize(), 1024);
    EXPECT_FALSE(base.selectDefaultDriver());
    EXPECT_FALSE(base.selectDefaultBufferSize());
    EXPECT_FALSE(base.isRunning());
    EXPECT_EQ(base.currentDriverName(), QString());
    EXPECT_EQ(base.processDeviceBlock(), 0);
}

TEST(AbstractAudioTest, driverSelection)
{
    RecordingClient client;
    ZuTestAudio audio(&client);
    struct Case
    {
        int index;
        bool result;
        const char* current;
        int clientCalls;
    };
    // clientCalls is the running total: 0, 0, 1, 1, then 3, as a change of driver adds two calls.
    const Case cases[] = {
        {5, false, "", 0},               // no such name
        {-1, false, "", 0},              // no such name
        {0, true, "Test Driver A", 1},   // first open: changed only
        {0, true, "Test Driver A", 1},   // already current: nothing rebuilt
        {1, true, "Test Driver B", 3},   // about to change, changed
    };
    ZuAudioDevice* device = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZuAudioDevice* before = audio.audioDevice();
        EXPECT_EQ(audio.selectDriver(c.index), c.result);
        EXPECT_EQ(audio.currentDriverName(), QString::fromLatin1(c.current));
        EXPECT_EQ(client.log.size(), c.clientCalls);
        // Selecting the current driver again must keep the same device; on the first open there is
        // none to compare.
        if (c.index == 0 && before) {
            EXPECT_EQ(audio.audioDevice(), before);
        }
        device = audio.audioDevice();
    }
    EXPECT_NE(device, nullptr);
    EXPECT_EQ(client.log, (QStringList{"changed", "about", "changed"}));
    EXPECT_FALSE(audio.isMuted());
    EXPECT_TRUE(audio.selectDriverByName(QStringLiteral("Test Driver A")));
    EXPECT_FALSE(audio.selectDriverByName(QStringLiteral("Nope")));
}

TEST(AbstractAudioTest, driverChangeKeepsAnEarlierMute)
{
    ZuTestAudio audio(nullptr);
    audio.setMuted(true);
    EXPECT_TRUE(audio.selectDriver(1));
    EXPECT_TRUE(audio.isMuted());
    EXPECT_FALSE(audio.runBlock());
}

TEST(AbstractAudioTest, blocksRenderOnlyUnmutedAndOnFirstEntry)
{
    ZuTestAudio audio(nullptr);
    audio.selectDriver(0);
    int nested = -1;
    bool nestedRendered = true;
    // The nested call is refused and must not run this work again; the guard on `nested` keeps it
    // from recursing if it did.
    audio.blockWork = [&] {
        if (nested < 0) {
            nested = 1;
            nestedRendered = audio.runBlock(); // an overlapping block
        }
    };
    EXPECT_TRUE(audio.runBlock());
    EXPECT_FALSE(nestedRendered);
    EXPECT_EQ(audio.renderedBlocks(), 1);

    audio.setMuted(true);
    EXPECT_FALSE(audio.runBlock());
    audio.setMuted(false);
    EXPECT_TRUE(audio.runBlock());
    EXPECT_EQ(audio.renderedBlocks(), 2);
}

// Muting returns only once the running block has left, however long it takes.
TEST(AbstractAudioTest, muteWaitsForTheRunningBlock)
{
    ZuTestAudio audio(nullptr);
    audio.selectDriver(0);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    audio.blockWork = [&] {
        inside = true;
        while (!release)
            std::this_thread::yield();
        finished = true;
    };
    std::thread block([&] { audio.runBlock(); });
    // Muting before the block is inside would keep it from rendering, and `inside` would never be
    // set.
    while (!inside)
        std::this_thread::yield();
    auto muting = std::async(std::launch::async, [&] {
        audio.setMuted(true);
        return finished.load();
    });
    // A timeout means setMuted() is still waiting. A failure here does not end the test, so the
    // block is still let go and its thread joined.
    EXPECT_EQ(muting.wait_for(700ms), std::future_status::timeout);
    release = true;
    // The flag was read right after setMuted() returned, so true means the block's work had ended
    // by then.
    EXPECT_TRUE(muting.get());
    block.join();
    EXPECT_FALSE(audio.runBlock());
}

} // namespace
