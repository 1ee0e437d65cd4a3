#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioprocess.h"
#include "support/testwait.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"
#include "zutesttone.h"
#include "support/testwait.h"

#include <gtest/gtest.h>


#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Bounded in count, so the run stays short under the thread sanitizer too.
constexpr int kEdits = 1500;
constexpr int kTones = 6;
constexpr int kInserts = 4;
constexpr unsigned kSeed = 20261214;

// Graph edits on this thread while another thread renders blocks without
// pause: edits under the process lock alone and edits under suspend, some
// of which re-shape or delete buffers that the render reads.
TEST(GraphStressTest, editsNeverOverlapARender)
{
    ZuTestAudioSys system;
    system.start(64);

    auto root = std::make_unique<ZuAudioProcess>();
    root->setBusType(kBusTypeStereo, 0);
    auto bus = std::make_unique<ZuAudioProcess>();
    root->addSource(bus.get());
    std::vector<std::unique_ptr<ZuTestTone>> tones;
    for (int i = 0; i < kTones; ++i)
        tones.push_back(std::make_unique<ZuTestTone>(i == 0 ? 6 : 2, 0.01f * float(i + 1)));
    std::vector<std::unique_ptr<ZuTestGain>> gains;
    for (int i = 0; i < kInserts; ++i)
        gains.push_back(std::make_unique<ZuTestGain>(0.5f));
    bus->setDeletesInserts(false);

    std::atomic<bool> done{false};
    std::atomic<int> audible{0};
    system.testDevice()->blockWork = [&] {
        if (root->process() && root->outputChannel(0) && root->outputChannel(0)[0] != 0.0f)
            audible.fetch_add(1);
    };
    std::thread audio([&] {
        while (!done.load())
            system.testDevice()->runBlock();
    });

    // The edits start once blocks are rendering, and the last ones still
    // meet a render, however the threads are scheduled.
    const auto renderedSince = [&](int count) {
        return orvanta::test::spinUntil([&] { return system.testDevice()->renderedBlocks() > count; });
    };
    EXPECT_TRUE(renderedSince(0));

    std::mt19937 random(kSeed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int edit = 0; edit < kEdits; ++edit) {
        switch (pick(8)) {
        case 0:
            bus->addSource(tones[size_t(pick(kTones))].get());
            break;
        case 1:
            bus->removeSource(tones[size_t(pick(kTones))].get(), -1);
            break;
        case 2:
            bus->setInsert(gains[size_t(pick(kInserts))].get(), pick(ZuAudioProcess::kInsertSlots));
            break;
        case 3:
            bus->setInsertEnabled(pick(ZuAudioProcess::kInsertSlots), pick(2) == 0);
            break;
        case 4:
            bus->removeInsert(gains[size_t(pick(kInserts))].get(), false);
            break;
        case 5: {
            // A new wide source is made, heard and deleted under the lock.
            auto wide = std::make_unique<ZuTestTone>(8, 0.5f);
            root->addSource(wide.get());
            root->removeSource(wide.get(), -1);
            break;
        }
        case 6:
            system.suspend();
            root->setBusType(pick(2) == 0 ? kBusTypeStereo : kBusTypeMono, 0);
            bus->setInsertsActive(pick(2) == 0);
            system.resume();
            break;
        default:
            system.setFixedBlockSize(pick(2) == 0 ? 64 : 128);
            break;
        }
    }
    EXPECT_TRUE(renderedSince(system.testDevice()->renderedBlocks()));
    done.store(true);
    audio.join();
    system.testDevice()->blockWork = nullptr;

    bus->removeAllInserts(false);
    root->removeAllSources(-1);
    bus->removeAllSources(-1);
}

} // namespace
