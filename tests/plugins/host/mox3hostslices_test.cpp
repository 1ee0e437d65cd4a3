// A hosted plug-in inside a host: the host's blocks, shorter than, equal to
// or longer than the prepared size, reach the gain test module as slices of
// exactly their frames (the module logs the frames it is handed).
#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zutestgain.h"
#include "audio/zutesttone.h"
#include "audio/zutransport.h"
#include "moxhostedplugin.h"
#include "moxtestlog.h"
#include "plugins/host/zumox3plugin.h"
#include "plugins/mox/moxclasses.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using orvanta::test::MoxHostedPlugin;
using orvanta::test::MoxTestLog;

namespace {

constexpr int kModeInHost = 3;
constexpr double kRate = 48000.0;
constexpr int kPrepared = 256;
constexpr int kMaxFrames = 1024;
// Fills the output before each block, so that samples the driver did not write can be told from
// processed ones.
constexpr float kUntouched = -7.0f;
constexpr float kTone = 1.0f;

// The frames of each process call the module logged since the mark.
std::vector<int> framesHanded(const MoxTestLog& log, int mark)
{
    std::vector<int> frames;
    for (const QString& line : log.since(mark)) {
        // The frame count is the field after the call name, so "processor.process 256" gives 256.
        // The space at the end of the prefix keeps out longer call names.
        if (line.startsWith(QLatin1String("processor.process ")))
            frames.push_back(line.section(QLatin1Char(' '), 1, 1).toInt());
    }
    return frames;
}

TEST(Mox3HostSlices, APluginIsHandedExactlyTheFramesOfEachSlice)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("orvanta.ini")), QSettings::IniFormat);
    auto* transport = new ZuTransport;
    ZuAudioSys* system = ZuAudioSys::create(kModeInHost, settings, true, nullptr);
    ASSERT_NE(system, nullptr);
    auto* driver = dynamic_cast<ZuPluginAudio*>(system->device());
    ASSERT_NE(driver, nullptr);
    // The qualified name calls this class's own version directly, without virtual dispatch.
    ASSERT_TRUE(driver->ZuPluginAudio::setSampleRate(kRate));
    ASSERT_TRUE(driver->setBlockSize(kPrepared));

    // The instance's process object: a tone through the gain module as its insert.
    MoxTestLog log;
    auto plugin = std::make_unique<MoxHostedPlugin>(QStringLiteral("gain"));
    ASSERT_NE(plugin->node(), nullptr);
    auto* client = new ZuTestGain(1.0f);
    auto* tone = new ZuTestTone(2, kTone);
    client->addSource(tone, true, 0);
    // The insert belongs to the plug-in's node, so the client must not delete it as well.
    client->setDeletesInserts(false);
    client->setInsert(plugin->node()->audioProcess(), 0);
    driver->connectComponent(client);

    // A host block is cut into slices of the prepared 256 frames, and the rest forms the last one:
    // 600 gives 256, 256 and 88, and 257 gives 256 and 1. Blocks below 256 are handed on as they
    // are, not padded.
    const struct
    {
        unsigned hostFrames;
        std::vector<int> handed;
    } cases[] = {
        {64, {64}},
        {kPrepared, {kPrepared}},
        {600, {kPrepared, kPrepared, 88}},
        {1, {1}},
        {kPrepared + 1, {kPrepared, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostFrames);
        // With 1024 frames the buffers are longer than the largest host block of 600, so reading
        // the sample just behind a block stays in range.
        std::vector<float> in(kMaxFrames, 0.0f);
        std::vector<float> left(kMaxFrames, kUntouched);
        std::vector<float> right(kMaxFrames, kUntouched);
        float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {left.data(), right.data()};
        const int mark = log.mark();
        driver->process(static_cast<ZuAudioProcess*>(client), inputs, outputs, c.hostFrames);
        EXPECT_EQ(framesHanded(log, mark), c.handed);
        const float wet = kTone * float(MoxClasses::kDefaultGain);
        for (unsigned f = 0; f < c.hostFrames; ++f) {
            ASSERT_FLOAT_EQ(left[f], wet) << f;
            ASSERT_FLOAT_EQ(right[f], wet) << f;
        }
        // The first sample past the block keeps the filler, so a last slice rounded up to the
        // prepared size would be noticed here.
        EXPECT_EQ(left[c.hostFrames], kUntouched);
    }

    // The client leaves the driver first, so that no block can reach it while it is taken apart.
    // The insert is removed while the plug-in still owns it, and only then may the plug-in go.
    driver->removeClient(client);
    client->removeInsert(plugin->node()->audioProcess(), false);
    plugin.reset();
    client->release();
    tone->release();
    system->release();
    transport->release();
}

} // namespace
