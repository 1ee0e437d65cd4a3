/*
 * Builds a whole processing graph in a constructor and takes it apart in the destructor, so that a
 * benchmark only has to drive the device. The test system and its device come up first, then the
 * root, then the tracks that feed it, and last the device's blockWork callback, which pulls a
 * block through the root. Sources and inserts are linked by raw pointers while the vectors here
 * own the objects, so the destructor unlinks before it frees.
 */
#pragma once

// The render benchmarks' graph: N tracks, each a tone with M gain inserts
// behind it, mixed into one master bus (or, with strips, mixer channel
// strips into "Stereo Out"), rendered through the tests' hand-driven driver
// device, whose block copies the root's output to the driver outputs.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "framework/qguivalue.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"
#include "zutesttone.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

constexpr int kBenchGraphChannels = 2;
constexpr float kBenchGraphInsertGain = 0.999f;
constexpr double kBenchGraphStripVolume = 0.4;

struct BenchGraph
{
    BenchGraph(int tracks, int inserts, int frames, bool strips = false)
    {
        QSettings settings(dir.filePath("orvanta.ini"), QSettings::IniFormat);
        system = std::make_unique<ZuTestAudioSys>();
        system->loadSettings(settings, true);
        system->testDevice()->setBufferSizeForTest(frames);
        system->resume();
        if (strips) {
            mixer = new ZuAudioMixer(nullptr);
            mixer->createDefaultOutput();
            root = mixer->defaultOutputChannel();
        } else {
            master = std::make_unique<ZuAudioProcess>();
            master->setBusType(kBusTypeStereo, 0);
            root = master.get();
        }
        for (int t = 0; t < tracks; ++t) {
            auto tone = std::make_unique<ZuTestTone>(kBenchGraphChannels, 0.001f);
            ZuAudioProcess* track = nullptr;
            if (strips) {
                ZuAudioChannel* channel = mixer->createChannel(ZuAudioChannel::kTypeAudioTrack, nullptr);
                channel->valueById(ZuAudioChannel::VolumeId)->setValue(kBenchGraphStripVolume);
                channel->setMetering(true);
                channel->attach();
                strip.push_back(channel);
                track = channel;
            } else {
                trackProcesses.push_back(std::make_unique<ZuAudioProcess>());
                track = trackProcesses.back().get();
                master->addSource(track);
            }
            // The gains vector owns the inserts; a track that deleted them too would free them
            // twice.
            track->setDeletesInserts(false);
            track->addSource(tone.get());
            for (int i = 0; i < inserts; ++i) {
                gains.push_back(std::make_unique<ZuTestGain>(kBenchGraphInsertGain));
                track->setInsert(gains.back().get(), i);
            }
            tones.push_back(std::move(tone));
        }
        // The root, then a tone, a track and its inserts per track: 8 tracks with 4 inserts give 1
        // + 8 * 6 = 49.
        nodes = 1 + tracks * (2 + inserts);
        ZuTestAudio* device = system->testDevice();
        // Holds this and the frame count by value, so the graph must stay where it was built and
        // the device must keep the block size set above. When the root has nothing to process, the
        // driver outputs are left untouched.
        device->blockWork = [this, device, frames] {
            if (!root || !root->process())
                return;
            for (int c = 0; c < kBenchGraphChannels; ++c) {
                if (float* out = device->outputChannelBuffer(c))
                    std::memcpy(out, root->outputChannel(c), sizeof(float) * size_t(frames));
            }
        };
    }
    ~BenchGraph()
    {
        // The callback goes first, so that no block can run through a half-dismantled graph.
        system->testDevice()->blockWork = nullptr;
        if (master)
            master->removeAllSources(-1);
        for (auto& track : trackProcesses)
            track->removeAllInserts(false);
        for (ZuAudioChannel* channel : strip)
            channel->removeAllInserts(false);
        if (mixer)
            mixer->release();
        gains.clear();
        trackProcesses.clear();
        tones.clear();
        master.reset();
        system.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<ZuTestAudioSys> system;
    std::unique_ptr<ZuAudioProcess> master;
    ZuAudioMixer* mixer = nullptr;
    // The strips belong to the mixer.
    std::vector<ZuAudioChannel*> strip;
    // Borrowed: the mixer's default output with strips, otherwise master.
    ZuAudioProcess* root = nullptr;
    std::vector<std::unique_ptr<ZuTestTone>> tones;
    std::vector<std::unique_ptr<ZuAudioProcess>> trackProcesses;
    std::vector<std::unique_ptr<ZuTestGain>> gains;
    int nodes = 0;
};
