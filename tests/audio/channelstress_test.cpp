/*
 * Stresses a small mixer, four track strips feeding one master, by editing it on the test thread
 * while a second thread renders block after block. Each block pulls audio through the master,
 * whose sources are the tracks, whose sources are test tones. The checks only ask that blocks keep
 * being rendered; data races are left for a thread sanitizer to report.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiosoloserver.h"
#include "framework/qguivalue.h"
#include "support/testwait.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutesttone.h"

#include <gtest/gtest.h>


#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Bounded in count, so the run stays short under the thread sanitizer too.
constexpr int kEdits = 2000;
constexpr int kTracks = 4;
constexpr int kWide = 70;
// A fixed seed repeats the same sequence of edits on each run, though how they interleave with the
// blocks still varies.
constexpr unsigned kSeed = 20260122;

// Strip edits on this thread while another renders blocks without pause:
// values the render reads, meter ticks, and bus changes that re-size the
// strips' per-channel state.
TEST(ChannelStressTest, stripEditsAgainstBlocks)
{
    ZuTestAudioSys system;
    system.start(64);
    ZuAudioSoloServer* server = new ZuAudioSoloServer(nullptr);

    auto master = std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypeDefaultOutput, nullptr);
    master->setMetering(true);
    std::vector<std::unique_ptr<ZuTestTone>> tones;
    std::vector<std::unique_ptr<ZuAudioChannel>> tracks;
    for (int i = 0; i < kTracks; ++i) {
        tones.push_back(std::make_unique<ZuTestTone>(2, 0.1f * float(i + 1)));
        tracks.push_back(std::make_unique<ZuAudioChannel>(ZuAudioChannel::kTypeAudioTrack, nullptr));
        tracks.back()->addSource(tones.back().get());
        tracks.back()->setMetering(true);
        master->addSource(tracks.back().get());
    }
    auto wide = std::make_unique<ZuTestTone>(kWide, 0.25f);

    std::atomic<bool> done{false};
    // Set before the thread starts, so the audio thread never sees this assignment in progress.
    // The lambda holds master by reference and must not run once master is gone.
    system.testDevice()->blockWork = [&] { master->process(); };
    std::thread audio([&] {
        while (!done.load())
            system.testDevice()->runBlock();
    });
    const auto renderedSince = [&](int count) {
        return orvanta::test::spinUntil([&] { return system.testDevice()->renderedBlocks() > count; });
    };
    // Waits for the first block so that the edits really overlap with rendering. A failed EXPECT
    // carries on, so the thread is still joined; leaving with it joinable would end the process.
    EXPECT_TRUE(renderedSince(0));

    std::mt19937 random(kSeed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int edit = 0; edit < kEdits; ++edit) {
        ZuAudioChannel* track = tracks[size_t(pick(kTracks))].get();
        const double x = pick(5) * 0.25;
        // Draws 0 to 8, so default is reached by 8 alone.
        switch (pick(9)) {
        case 0:
            track->valueById(ZuAudioChannel::VolumeId)->setValue(x);
            break;
        case 1:
            track->valueById(ZuAudioChannel::PanId)->setValue(x);
            break;
        case 2:
            track->valueById(ZuAudioChannel::MuteId)->setValue(pick(2));
            break;
        case 3:
            track->valueById(ZuAudioChannel::SoloId)->setValue(pick(2));
            break;
        case 4:
            track->setMetering(pick(2) == 0);
            break;
        case 5:
            master->meterTick(0.04f);
            track->meterTick(0.04f);
            break;
        case 6:
            track->valueById(ZuAudioChannel::InsertsActiveId)->setValue(pick(2));
            break;
        case 7:
            // All tracks share this one tone, so it can feed several strips at once, and each
            // track toggles its own connection.
            if (track->hasSource(wide.get()))
                track->removeSource(wide.get(), -1);
            else
                track->addSource(wide.get(), true);
            break;
        default:
            track->setBusType(pick(2) == 0 ? kBusTypeMono : kBusType51, 0);
            master->valueById(ZuAudioChannel::VolumeId)->setValue(x);
            break;
        }
    }
    // The count is taken after the last edit, so this needs one more finished block, and it must
    // come before done stops the thread.
    EXPECT_TRUE(renderedSince(system.testDevice()->renderedBlocks()));
    done.store(true);
    audio.join();
    system.testDevice()->blockWork = nullptr;

    // Sources were handed over as raw pointers, so they are detached before the strips that use
    // them are destroyed.
    master->removeAllSources(-1);
    for (auto& track : tracks)
        track->removeAllSources(-1);
    tracks.clear();
    master.reset();
    server->release();
}

} // namespace
