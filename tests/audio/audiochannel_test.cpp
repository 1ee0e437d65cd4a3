/*
 * Renders a mixer channel block by block and checks its gains, meters, value texts and saved
 * properties. The fixture starts a test audio system, feeds a constant tone into the channel and
 * calls process() from inside a driver block, so an output sample divided by the tone level is the
 * gain in effect. Controls are changed between blocks, and a gain change takes one block to
 * settle. The system has to be started before a channel is built and has to outlive it.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinserts.h"
#include "framework/qguivalue.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutesttone.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include <cmath>
#include <memory>

namespace {

constexpr int kFrames = 64;
// Absolute slack for gains that went through float arithmetic or a ramp. Settled values are
// compared exactly where the test depends on it.
constexpr float kTolerance = 1e-5f;

// A channel fed by a constant tone, rendered block by block.
class AudioChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        system = std::make_unique<ZuTestAudioSys>();
        system->start(kFrames);
    }
    void TearDown() override
    {
        // The channel was given a bare pointer to the tone, so it goes before the tone, and the
        // system goes last.
        channel.reset();
        tone.reset();
        system.reset();
    }

    void build(int toneChannels, float level, int type = ZuAudioChannel::kTypePlain)
    {
        // Dropped before the tone is replaced, because the old channel still refers to the old
        // tone. This lets a test call build() again for each row.
        channel.reset();
        tone = std::make_unique<ZuTestTone>(toneChannels, level);
        channel = std::make_unique<ZuAudioChannel>(type, nullptr);
        channel->addSource(tone.get(), true);
    }
    bool block()
    {
        bool answer = false;
        // process() runs as part of a driver block, and its answer is handed out through the
        // captured local. The hook is removed before returning because it refers to that local.
        system->testDevice()->blockWork = [&] { answer = channel->process(); };
        system->testDevice()->runBlock();
        system->testDevice()->blockWork = nullptr;
        return answer;
    }
    // Goes through setValue, so the channel reacts as it would to a control. The id must exist for
    // the channel's type, since a missing value is not checked here.
    void set(int id, double x) { channel->valueById(id)->setValue(x); }
    // The default is the last frame, where a ramp has already reached its target.
    float sample(int c, int frame = kFrames - 1) const { return channel->outputChannel(c)[frame]; }

    // Members are destroyed in reverse order, which matches TearDown: channel, tone, system.
    std::unique_ptr<ZuTestAudioSys> system;
    std::unique_ptr<ZuTestTone> tone;
    std::unique_ptr<ZuAudioChannel> channel;
};

TEST_F(AudioChannelTest, volumeAndPanLaws)
{
    // Volume gain is twice the value, so 0.5 is unity and 1.0 doubles. Panning keeps the near side
    // at full gain and lowers the far one: at 0.25 the right side has 0.25, not 0.5. The
    // four-channel row shows that volume acts on the first two channels while the others stay at
    // 1.
    const struct
    {
        double volume;
        double pan;
        int channels;
        float gains[4];
    } cases[] = {
        {0.5, 0.5, 2, {1, 1}},          {0.5, 0.0, 2, {1, 0}},
        {0.5, 0.25, 2, {1, 0.25f}},     {0.5, 0.75, 2, {0.25f, 1}},
        {0.5, 1.0, 2, {0, 1}},          {1.0, 0.5, 4, {2, 2, 1, 1}},
        {0.25, 0.5, 1, {0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " channels " << c.channels);
        build(c.channels, 0.5f);
        set(ZuAudioChannel::VolumeId, c.volume);
        set(ZuAudioChannel::PanId, c.pan);
        ASSERT_EQ(channel->outputChannelCount(), c.channels);
        // The first block may still ramp from the gain the channel started with. The second is
        // steady, so its first and last frame have to agree.
        EXPECT_TRUE(block());
        EXPECT_TRUE(block());
        for (int i = 0; i < c.channels; ++i) {
            EXPECT_NEAR(channel->volumeGain(i) * channel->panGain(i), c.gains[i], kTolerance) << "channel " << i;
            for (int frame : {0, kFrames - 1})
                EXPECT_NEAR(sample(i, frame), 0.5f * c.gains[i], kTolerance) << "channel " << i;
        }
    }
}

TEST_F(AudioChannelTest, valueTexts)
{
    build(2, 0.5f);
    // The qualified call runs the base class version whatever the channel itself defines, so the
    // text expected for NameId comes from the node's name.
    channel->ZuNodeBase::setName(QStringLiteral("Drums"));
    // Volume text is 20 * log10(2 * value), so 0.25 gives -6.02 dB. Pan text is the distance from
    // the centre in percent, cut to a whole number: 0.6 - 0.5 is slightly below 0.1 in floating
    // point, which turns 20 into 19.
    const struct
    {
        int id;
        double value;
        const char* text;
    } cases[] = {
        {ZuAudioChannel::VolumeId, 0.5, "0.00 dB"},   {ZuAudioChannel::VolumeId, 1.0, "6.02 dB"},
        {ZuAudioChannel::VolumeId, 0.25, "-6.02 dB"}, {ZuAudioChannel::PanId, 0.5, "C"},
        {ZuAudioChannel::PanId, 0.25, "L 50"},        {ZuAudioChannel::PanId, 0.75, "R 50"},
        {ZuAudioChannel::PanId, 0.6, "R 19"},         {ZuAudioChannel::PanId, 0.0, "L 100"},
        {ZuAudioChannel::NameId, 0.0, "Drums"},       {ZuAudioChannel::InsertsActiveId, 0.5, "50 %"},
    };
    for (const auto& c : cases) {
        QGuiValue* value = channel->valueById(c.id);
        value->setStoredValue(c.value);
        EXPECT_EQ(channel->valueText(value), QString::fromLatin1(c.text)) << c.id << " at " << c.value;
    }
}

TEST_F(AudioChannelTest, gainChangeRampsOverOneBlock)
{
    const struct
    {
        // Volume values, not gains. The last row changes nothing and therefore allows no movement
        // beyond the tolerance.
        double from;
        double to;
    } cases[] = {{0.5, 1.0}, {1.0, 0.0}, {0.0, 0.25}, {0.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        build(2, 1.0f);
        set(ZuAudioChannel::VolumeId, c.from);
        // Two blocks settle the starting gain, so the ramp measured below begins exactly at g0.
        block();
        block();
        set(ZuAudioChannel::VolumeId, c.to);
        block();
        const float g0 = float(2 * c.from);
        const float g1 = float(2 * c.to);
        // Largest step a linear ramp may take per frame. From 0.5 to 1.0 the gain goes from 1 to
        // 2, which is 1 / 64 = 0.015625. With a tone of 1.0 the samples are the gains themselves.
        const float share = std::fabs(g1 - g0) / kFrames;
        // Starting at g0 also catches a jump on the very first frame of the block.
        float previous = g0;
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_LE(std::fabs(sample(0, frame) - previous), share + kTolerance) << "frame " << frame;
            previous = sample(0, frame);
        }
        EXPECT_NEAR(sample(0), g1, kTolerance);
        block();
        // Once the ramp is over the target gain is used as it is, without rounding left from the
        // steps, so the comparison is exact.
        EXPECT_EQ(sample(0, 0), g1);
        EXPECT_EQ(sample(1, kFrames - 1), g1);
    }
}

TEST_F(AudioChannelTest, muteDropsOutputAndResetsMeters)
{
    build(2, 0.5f);
    channel->setMetering(true);
    EXPECT_TRUE(block());
    channel->meterTick(0.04f);
    EXPECT_FLOAT_EQ(channel->meterValue(0)->value(), 0.5f);
    set(ZuAudioChannel::MuteId, 1);
    // Muting resets the shown meter at once, before another block or tick.
    EXPECT_EQ(channel->meterValue(0)->value(), 0.0);
    // A muted channel reports no audio. The tick that follows must not bring back a peak collected
    // before the mute.
    EXPECT_FALSE(block());
    channel->meterTick(0.04f);
    EXPECT_EQ(channel->meterPeak(0), 0.0f);
    EXPECT_EQ(channel->meterValue(1)->value(), 0.0);
    set(ZuAudioChannel::MuteId, 0);
    EXPECT_TRUE(block());
}

TEST_F(AudioChannelTest, metersShowPeaksAndFall)
{
    build(2, 0.5f);
    // Metering is still off, so this block collects no peak and the tick has nothing to show.
    block();
    channel->meterTick(0.04f);
    EXPECT_EQ(channel->meterValue(0)->value(), 0.0) << "metering off";

    channel->setMetering(true);
    block();
    channel->meterTick(0.04f);
    EXPECT_FLOAT_EQ(channel->meterValue(0)->value(), 0.5f);
    // The tone keeps playing with silent samples, so the meter has to fall by itself from here.
    tone->setValue(0.0f);
    block();
    double expected = 0.5;
    // 0.5 / 0.04 is 12.5, so the 13th tick would go below zero and stops there, and the 14th
    // checks that it stays.
    for (int tick = 0; tick < 14; ++tick) {
        channel->meterTick(0.04f);
        expected = std::max(0.0, expected - 0.04);
        EXPECT_NEAR(channel->meterValue(0)->value(), expected, 1e-5) << "tick " << tick;
    }
    EXPECT_EQ(channel->meterPeak(0), 0.0f);
    // A fall-off that is not above 0 falls by the default.
    tone->setValue(0.5f);
    block();
    channel->meterTick(0.04f);
    tone->setValue(0.0f);
    block();
    channel->meterTick(0.0f);
    // One default step down from 0.5: 0.5 - 0.04 = 0.46.
    EXPECT_NEAR(channel->meterValue(1)->value(), 0.46, 1e-5);
}

// The per-channel state follows the bus, however wide.
TEST_F(AudioChannelTest, everyBusWidthIsMixedAndMetered)
{
    // 17 is the width that is rounded up, to 24 channels. 65 and 70 are kept as they are.
    for (int width : {1, 2, 6, 16, 17, 64, 65, 70}) {
        SCOPED_TRACE(width);
        build(width, 0.5f);
        // Widths between layouts take the next wider one.
        const int count = channelCountForBusType(busTypeForChannelCount(width), width);
        ASSERT_EQ(channel->outputChannelCount(), count);
        channel->setMetering(true);
        set(ZuAudioChannel::VolumeId, 1.0);
        block();
        block();
        // Volume 1.0 doubles the 0.5 tone on the first two channels, the others pass unchanged.
        // The loop ends at the tone's width because wider layouts have channels the tone does not
        // fill.
        for (int i = 0; i < width; ++i)
            EXPECT_NEAR(sample(i), i < 2 ? 1.0f : 0.5f, kTolerance) << "channel " << i;
        channel->meterTick(0.04f);
        EXPECT_EQ(channel->meterValues(QStringLiteral("meter"), 100).size(), count);
        EXPECT_NEAR(channel->meterValue(width - 1)->value(), width > 2 ? 0.5 : 1.0, kTolerance);
        // A mono channel has no right meter to look up.
        EXPECT_EQ(channel->valueByName(QStringLiteral("MeterRight")) != nullptr, width > 1);
    }
}

TEST_F(AudioChannelTest, nameValueRenamesTheNode)
{
    build(2, 0.5f);
    QGuiValue* name = channel->valueById(ZuAudioChannel::NameId);
    // Setting the text alone is not what the test relies on: the following setValue(1) triggers
    // the rename, and the value drops back to 0 like a push button.
    name->setText(QStringLiteral("Bass"));
    name->setValue(1);
    EXPECT_EQ(channel->nodeName(), QStringLiteral("Bass"));
    EXPECT_EQ(name->value(), 0.0);
    // The other direction. Renaming the node updates the text without leaving the trigger set.
    channel->setName(QStringLiteral("Keys"));
    EXPECT_EQ(name->text(), QStringLiteral("Keys"));
    EXPECT_EQ(name->value(), 0.0);
}

TEST_F(AudioChannelTest, selectionAndValueMirrorEachOther)
{
    build(2, 0.5f);
    channel->setSelected(true);
    EXPECT_EQ(channel->valueById(ZuAudioChannel::SelectId)->value(), 1.0);
    channel->valueById(ZuAudioChannel::SelectId)->setValue(0);
    EXPECT_FALSE(channel->selected());
}

TEST_F(AudioChannelTest, propertiesRoundTrip)
{
    const struct
    {
        // The default output offers no solo value, so code looking it up has to expect null.
        int type;
        bool hasSolo;
    } cases[] = {{ZuAudioChannel::kTypePlain, true}, {ZuAudioChannel::kTypeDefaultOutput, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        build(2, 0.5f, c.type);
        EXPECT_EQ(channel->valueById(ZuAudioChannel::SoloId) != nullptr, c.hasSolo);
        EXPECT_NE(channel->insertRack(), nullptr);
        set(ZuAudioChannel::VolumeId, 0.75);
        set(ZuAudioChannel::MuteId, 1);
        set(ZuAudioChannel::InsertsActiveId, 0);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("node"));
        QDomElement properties = document.createElement(QStringLiteral("properties"));
        channel->writeProperties(element, properties);
        // Without a solo server the own mute is the value's.
        EXPECT_EQ(properties.attribute(QStringLiteral("Mute")), QStringLiteral("1"));

        // A fresh channel of the same type without any source, so what it holds afterwards comes
        // from the properties.
        ZuAudioChannel copy(c.type, nullptr);
        copy.readProperties(element, properties);
        EXPECT_EQ(copy.valueById(ZuAudioChannel::VolumeId)->value(), 0.75);
        EXPECT_EQ(copy.valueById(ZuAudioChannel::MuteId)->value(), 1.0);
        EXPECT_EQ(copy.valueById(ZuAudioChannel::InsertsActiveId)->value(), 0.0);
        // The gain follows the restored volume straight away, 2 * 0.75 = 1.5, without a block
        // having been processed.
        EXPECT_DOUBLE_EQ(copy.volumeGain(0), 1.5);
    }
}

} // namespace
