// The audio device: buses over the driver's channels, and the driver block
// in direct and ring mode.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiobus.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zuaudioring.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutesttone.h"

#include <gtest/gtest.h>


#include <memory>
#include <vector>

namespace {

QStringList pinsOf(ZuAudioDevice& device, const QString& bus, int direction)
{
    QStringList out;
    ZuBusNode* node = device.findBusNode(bus, direction, false);
    if (!node)
        return {QStringLiteral("<none>")};
    for (ZuPinNode* pin : node->pins())
        out << QStringLiteral("%1@%2").arg(pin->name()).arg(pin->channel());
    return out;
}

TEST(AudioDeviceBuses, PairsBeforeMonoBusesAfterTheChannelCount)
{
    // Two neighbouring channels give a stereo bus followed by their two mono buses, and an odd
    // last channel gives just a mono bus. A single pair is called "Stereo", several carry their
    // channel numbers. The order matters because it is also the order in which the buses write to
    // the driver.
    const struct
    {
        int inputs;
        int outputs;
        QStringList inputBuses;
        QStringList outputBuses;
    } cases[] = {
        {2, 2, {"Stereo", "In 1", "In 2"}, {"Stereo", "Out 1", "Out 2"}},
        {3, 1, {"Stereo", "In 1", "In 2", "In 3"}, {"Out 1"}},
        {0, 8,
         {},
         {"Stereo 1+2", "Out 1", "Out 2", "Stereo 3+4", "Out 3", "Out 4", "Stereo 5+6", "Out 5", "Out 6", "Stereo 7+8",
          "Out 7", "Out 8"}},
    };
    for (const auto& c : cases) {
        // Declared before the device, which holds a pointer to it, so it is destroyed after the
        // device.
        ZuTestAudio driver(nullptr, c.inputs, c.outputs);
        ZuAudioDevice device(&driver, nullptr);
        EXPECT_EQ(device.inputBusNames(), c.inputBuses) << c.inputs;
        EXPECT_EQ(device.outputBusNames(), c.outputBuses) << c.outputs;
        EXPECT_EQ(device.allBuses().size(), c.inputBuses.size() + c.outputBuses.size());
        EXPECT_EQ(device.outputBuses().size(), c.outputBuses.size());
        EXPECT_EQ(device.label(), QStringLiteral("AUDIO"));
        EXPECT_EQ(device.nodeName(), QStringLiteral("AUDIO Device"));
    }
    // Uneven counts, so a mix-up of the input and output side would show in the pins.
    ZuTestAudio driver(nullptr, 3, 8);
    ZuAudioDevice device(&driver, nullptr);
    // Bus names count from 1 and pin channels from 0, so "Stereo 7+8" maps to channels 6 and 7.
    EXPECT_EQ(pinsOf(device, "Stereo", kBusDirectionInput), QStringList({"Left@0", "Right@1"}));
    EXPECT_EQ(pinsOf(device, "In 3", kBusDirectionInput), QStringList({"In 3 - In 3@2"}));
    EXPECT_EQ(pinsOf(device, "Stereo 7+8", kBusDirectionOutput), QStringList({"Left@6", "Right@7"}));
    EXPECT_EQ(pinsOf(device, "Out 8", kBusDirectionOutput), QStringList({"In 8 - Out 8@7"}));
    // Input buses are included: outputChannelCount() is the width of the bus's own buffer, not a
    // matter of direction.
    for (ZuAudioBus* bus : device.allBuses()) {
        EXPECT_EQ(bus->outputChannelCount(), bus->pins().size()) << qPrintable(bus->nodeName());
        EXPECT_EQ(bus->busNode() ? bus->busNode()->name() : QString(), bus->nodeName());
    }
}

// Runs whole driver blocks on a test system with tones attached to output buses, then reads the
// driver's buffers. A test marks these buffers beforehand, so it can tell written samples from
// untouched ones.
class AudioDeviceBlocks : public testing::Test
{
protected:
    void SetUp() override { start(2); }
    void TearDown() override
    {
        // Tones are released while the system they are attached to still exists, and no block runs
        // in between.
        tones.clear();
        system.reset();
    }

    void start(int outputs)
    {
        tones.clear();
        // Resetting first makes sure the old system is gone before the new one is constructed.
        // Plain assignment would have both alive for a moment.
        system.reset();
        system = std::make_unique<ZuTestAudioSys>(false, 2, outputs);
        system->start();
    }

    ZuAudioDevice* device() { return system->defaultAudioDevice(); }
    ZuTestAudio* driver() { return system->testDevice(); }

    // A bus used through the device with a tone as its only source.
    ZuTestTone* feed(const QString& bus, int channels, float value)
    {
        // Creating the bus through the device is what counts as using it; a bus nobody created
        // this way is not rendered.
        ZuBus* out = device()->createOutputBus(bus);
        EXPECT_TRUE(out) << qPrintable(bus);
        // Stored even if the bus could not be made, so the returned pointer is never null. It
        // stays valid when the vector grows, and ends with the next start() or TearDown.
        tones.push_back(std::make_unique<ZuTestTone>(channels, value));
        if (out)
            static_cast<ZuAudioProcess*>(out)->addSource(tones.back().get());
        return tones.back().get();
    }

    void fillOutputs(float value)
    {
        // Stops at the first channel the driver does not have; 64 is just an upper bound for the
        // search.
        for (int ch = 0; ch < 64; ++ch) {
            float* out = driver()->outputChannelBuffer(ch);
            if (!out)
                break;
            std::fill(out, out + driver()->bufferSize(), value);
        }
    }

    float out(int channel, int frame = 0) { return driver()->outputChannelBuffer(channel)[frame]; }

    std::unique_ptr<ZuTestAudioSys> system;
    std::vector<std::unique_ptr<ZuTestTone>> tones;
};

TEST_F(AudioDeviceBlocks, FirstWriterCopiesLaterWritersAdd)
{
    feed("Stereo", 2, 0.25f);
    feed("Out 1", 1, 0.5f);
    // If the first writer added instead of copying, this leftover would show up as 9.75 on channel
    // 0.
    fillOutputs(9.0f);
    ASSERT_TRUE(driver()->runBlock());
    const int last = driver()->bufferSize() - 1;
    // Both buses reach channel 0, 0.25 + 0.5, while channel 1 belongs to the stereo bus alone.
    EXPECT_FLOAT_EQ(out(0), 0.75f);
    EXPECT_FLOAT_EQ(out(0, last), 0.75f);
    EXPECT_FLOAT_EQ(out(1), 0.25f);
    // The buffers are not refilled here, so a first-writer mark left from the previous block would
    // give 0.75 + 0.75 = 1.5.
    ASSERT_TRUE(driver()->runBlock());
    EXPECT_FLOAT_EQ(out(0), 0.75f) << "flags are cleared for every block";
}

TEST_F(AudioDeviceBlocks, SilentBusClearsAsFirstWriterAndIsSkippedWhenAdding)
{
    // The stereo bus comes first in the bus order. When it has no audio it still has to clear both
    // channels, because the mono bus may add onto them or nothing else may write there. In the
    // second row that gives 0 + 0.5 on channel 0 and 0 on channel 1.
    const struct
    {
        bool stereoAnswers;
        bool monoAnswers;
        float channel0;
        float channel1;
    } cases[] = {
        {true, true, 0.75f, 0.25f},
        {false, true, 0.5f, 0.0f},  // the mono bus adds onto silence
        {true, false, 0.25f, 0.25f}, // the silent mono bus adds nothing
        {false, false, 0.0f, 0.0f},
    };
    ZuTestTone* stereo = feed("Stereo", 2, 0.25f);
    ZuTestTone* mono = feed("Out 1", 1, 0.5f);
    for (const auto& c : cases) {
        // The answer is what the tone reports from its processing, and a false makes the bus count
        // as silent.
        stereo->setAnswer(c.stereoAnswers);
        mono->setAnswer(c.monoAnswers);
        fillOutputs(9.0f);
        ASSERT_TRUE(driver()->runBlock());
        EXPECT_FLOAT_EQ(out(0), c.channel0) << c.stereoAnswers << c.monoAnswers;
        EXPECT_FLOAT_EQ(out(1), c.channel1) << c.stereoAnswers << c.monoAnswers;
    }
}

TEST_F(AudioDeviceBlocks, UnusedBusesCostNothingAndKeepTheDriverBuffer)
{
    ZuTestTone* tone = feed("Out 2", 1, 0.5f);
    fillOutputs(9.0f);
    ASSERT_TRUE(driver()->runBlock());
    // No used bus covers channel 0, so the device neither writes nor clears it.
    EXPECT_FLOAT_EQ(out(0), 9.0f);
    EXPECT_FLOAT_EQ(out(1), 0.5f);
    ZuBus* bus = device()->findBusNode("Out 2", kBusDirectionOutput, false)->bus();
    EXPECT_EQ(bus->userCount(), 1);
    // Drops the last user. The second release below must leave the count at zero, otherwise the
    // next user would not bring it above zero again.
    device()->releaseBus(bus);
    EXPECT_EQ(bus->userCount(), 0);
    device()->releaseBus(bus);
    EXPECT_EQ(bus->userCount(), 0) << "never below zero";
    // Taken after the release, so any further render of the tone would be noticed. The marker then
    // also survives on channel 1.
    const int renders = tone->renders();
    fillOutputs(9.0f);
    driver()->runBlock();
    EXPECT_EQ(tone->renders(), renders);
    EXPECT_FLOAT_EQ(out(1), 9.0f);
}

TEST_F(AudioDeviceBlocks, MutedDeviceWritesZerosWithoutAdvancingTheCycle)
{
    ZuTestTone* tone = feed("Stereo", 2, 0.25f);
    driver()->runBlock();
    // Remembered after one normal block, as the reference for what muting must not advance.
    const auto cycle = system->processCycle();
    const int renders = tone->renders();
    device()->setMuted(true);
    // Muting has to overwrite the marker with zeros over the full buffer, which is why the last
    // frame is checked as well.
    fillOutputs(9.0f);
    ASSERT_TRUE(driver()->runBlock());
    EXPECT_EQ(system->processCycle(), cycle);
    EXPECT_EQ(tone->renders(), renders);
    EXPECT_FLOAT_EQ(out(0), 0.0f);
    EXPECT_FLOAT_EQ(out(1, driver()->bufferSize() - 1), 0.0f);
    device()->setMuted(false);
    driver()->runBlock();
    // Exactly one step on, so the muted block left no cycle behind to be caught up.
    EXPECT_EQ(system->processCycle(), cycle + 1);
}

TEST_F(AudioDeviceBlocks, RingModeRendersFourSmallBlocksPerDriverBlock)
{
    constexpr int kDriverFrames = 1024;
    constexpr int kProcessFrames = 256;
    // The driver block is made larger than the processing block, 1024 against 256 frames, so one
    // driver block needs four cycles.
    driver()->setBufferSizeForTest(kDriverFrames);
    ZuTestTone* stereo = feed("Stereo", 2, 0.25f);
    ZuTestTone* mono = feed("Out 1", 1, 0.5f);
    system->setFixedBlockSize(kProcessFrames);
    // Both buses were in use when the block size was fixed, so their rings exist before the first
    // driver block runs.
    EXPECT_EQ(device()->ringCount(), 2) << "made on the GUI thread";
    // Counts from 1, so 4 * block is the running total of renders after this driver block.
    for (int block = 1; block <= 3; ++block) {
        const auto cycle = system->processCycle();
        fillOutputs(9.0f);
        ASSERT_TRUE(driver()->runBlock());
        EXPECT_EQ(system->processCycle(), cycle + 4) << "one cycle per processing block";
        EXPECT_EQ(stereo->renders(), 4 * block) << "every used bus in every cycle";
        EXPECT_EQ(mono->renders(), 4 * block);
        EXPECT_FLOAT_EQ(out(0), 0.75f);
        // First, last and middle frames lie in different processing blocks, so a gap or a wrong
        // order in the joined output would be seen.
        EXPECT_FLOAT_EQ(out(0, kDriverFrames - 1), 0.75f);
        EXPECT_FLOAT_EQ(out(1, kDriverFrames / 2), 0.25f);
    }
    // A bus that loses its last user gives its ring back.
    device()->releaseBus(device()->findBusNode("Out 1", kBusDirectionOutput, false)->bus());
    // With the mono bus gone, channel 0 falls from 0.75 to the 0.25 of the stereo bus.
    EXPECT_EQ(device()->ringCount(), 1);
    fillOutputs(9.0f);
    driver()->runBlock();
    EXPECT_FLOAT_EQ(out(0), 0.25f);
    // Back to direct mode.
    system->setFixedBlockSize(0);
    const auto cycle = system->processCycle();
    // The driver buffer is still 1024 frames, but without a fixed size it is processed in one
    // cycle.
    driver()->runBlock();
    EXPECT_EQ(system->processCycle(), cycle + 1);
}

TEST_F(AudioDeviceBlocks, RingModeRefusesBusesBeyondItsRings)
{
    start(12); // six pairs and twelve mono buses
    driver()->setBufferSizeForTest(1024);
    // Set before any bus is used, unlike in the previous test, so rings are given out one by one
    // as feed() creates the buses. The order of the names decides which buses go without.
    system->setFixedBlockSize(256);
    std::vector<ZuTestTone*> used;
    for (const QString& name : device()->outputBusNames())
        used.push_back(feed(name, name.startsWith("Stereo") ? 2 : 1, 0.125f));
    // Six stereo and twelve mono buses, more than there are rings. The uses themselves still
    // succeed, the limit shows in the ring count and in the render.
    ASSERT_EQ(used.size(), 18u);
    EXPECT_EQ(device()->ringCount(), ZuAudioDevice::kMaxRings);
    fillOutputs(9.0f);
    ASSERT_TRUE(driver()->runBlock());
    // "Stereo 11+12", "Out 11", "Out 12" come last; the two monos are refused.
    EXPECT_EQ(used.back()->renders(), 0);
    // Channel 11 gets the stereo bus alone. Channel 0 has its mono bus as well, which makes 2 *
    // 0.125 = 0.25.
    EXPECT_FLOAT_EQ(out(11), 0.125f);
    EXPECT_FLOAT_EQ(out(0), 0.25f);
}

TEST_F(AudioDeviceBlocks, InputBusCopiesTheDriverInputWithoutClearing)
{
    // With two inputs the pair is called plain "Stereo", so the numbered name finds nothing. The
    // call below uses the form with the device name in front.
    EXPECT_FALSE(device()->createInputBus(QStringLiteral("Stereo 1+2")));
    ZuBus* bus = device()->createInputBus(device()->ZuMediaDevice::name() + ": Stereo");
    ASSERT_TRUE(bus);
    auto* input = static_cast<ZuAudioBus*>(bus);
    // Wider than its two pins: the channels without driver samples keep
    // what they held, and the bus still reports audio.
    input->setBusType(kBusTypeQuadro, 0);
    for (int ch = 2; ch < 4; ++ch)
        std::fill_n(input->outputChannel(ch), input->blockSize(), 0.25f);
    // Different signs on the two inputs reveal swapped channels.
    std::fill_n(driver()->inputChannelBuffer(0), driver()->bufferSize(), 0.5f);
    std::fill_n(driver()->inputChannelBuffer(1), driver()->bufferSize(), -0.5f);
    bool answered = false;
    // The input bus is processed inside the driver block, while the driver's input is current. The
    // hook refers to a local and is removed at the end of the test.
    driver()->blockWork = [&] { answered = input->process(); };
    driver()->runBlock();
    EXPECT_TRUE(answered);
    EXPECT_FLOAT_EQ(input->outputChannel(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(input->outputChannel(1)[0], -0.5f);
    const int last = input->blockSize() - 1;
    for (int ch = 2; ch < 4; ++ch) {
        // First and last frame still hold 0.25, so these channels were neither cleared nor
        // overwritten with a neighbour's samples.
        EXPECT_FLOAT_EQ(input->outputChannel(ch)[0], 0.25f) << ch;
        EXPECT_FLOAT_EQ(input->outputChannel(ch)[last], 0.25f) << ch;
    }
    driver()->blockWork = nullptr;
}

// The device measures the load of every block it processes, muted or not.
TEST_F(AudioDeviceBlocks, EveryBlockIsMeasured)
{
    // The meter is created while no system exists, and start() then builds the one it will watch.
    system.reset();
    auto* meter = new ZuPerformanceDisplayer(nullptr);
    start(2);
    feed(device()->ZuMediaDevice::name() + ": Stereo", 2, 0.5f);
    const struct {
        const char* label;
        bool muted;
        int blocks;
        // Carries on from row to row: 3, then 3 + 4 = 7, and the eighth block completes the series
        // and sets the count back to 0.
        int pending; // measurements of the unfinished series
    } cases[] = {{"three blocks", false, 3, 3}, {"muted blocks count too", true, 4, 7}, {"a series ends", false, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        device()->setMuted(c.muted);
        for (int i = 0; i < c.blocks; ++i)
            driver()->runBlock();
        EXPECT_EQ(meter->measurementCount(), c.pending);
    }
    device()->setMuted(false);
    EXPECT_GT(meter->load(), 0.0) << "a complete series gives a load";
    // Takes everything down by hand so that the meter outlives the system. TearDown afterwards
    // finds nothing left to release.
    tones.clear();
    system.reset();
    meter->release();
}

TEST(AudioRing, WritesAndReadsAcrossTheWrap)
{
    // Two channels of 8 frames, of which at most 7 can be filled. After 5 frames another 3 would
    // make 8, so that write is refused as a whole.
    ZuAudioRing ring(2, 8);
    std::vector<float> left(5, 1.0f), right(5, 2.0f);
    float* channels[] = {left.data(), right.data()};
    EXPECT_TRUE(ring.write(channels, 2, 5, 5));
    EXPECT_FALSE(ring.write(channels, 2, 5, 3)) << "one frame always stays free";
    float dest[8] = {};
    // Reading does not move the read position, so both channels can be fetched from the same
    // frames: 2 from the right, then 1 from the left added gives 3. advanceRead() afterwards moves
    // on for all channels together.
    EXPECT_TRUE(ring.copyTo(dest, 1, 4));
    EXPECT_FLOAT_EQ(dest[3], 2.0f);
    EXPECT_TRUE(ring.addTo(dest, 0, 4));
    EXPECT_FLOAT_EQ(dest[0], 3.0f);
    EXPECT_FALSE(ring.copyTo(dest, 2, 1)) << "no such channel";
    EXPECT_FALSE(ring.copyTo(dest, 0, 6)) << "fewer available";
    // Leaves one frame unread. The next 5 run over the end of the 8 frames and continue at the
    // start, and 1 + 5 = 6 are then available.
    ring.advanceRead(4);
    EXPECT_TRUE(ring.write(channels, 1, 2, 5)); // right missing, frames past 2 silent
    EXPECT_EQ(ring.available(), 6);
    EXPECT_TRUE(ring.copyTo(dest, 0, 6));
    // One old frame, two frames from the new write, then three of silence, because that write
    // supplied 2 samples for 5 frames.
    const float expected[] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(dest[i], expected[i]) << i;
    EXPECT_TRUE(ring.copyTo(dest, 1, 6));
    // The right channel was not part of the second write, so after its one old frame it has to be
    // silent instead of repeating stale samples.
    EXPECT_FLOAT_EQ(dest[1], 0.0f);
    // Asking for more than is stored stops at the write position, so the ring is empty and not at
    // a negative fill.
    ring.advanceRead(100);
    EXPECT_EQ(ring.available(), 0);
}

} // namespace
