#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioprocess.h"
#include "framework/qguivalue.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"
#include "zutestramp.h"
#include "zutesttone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Fixed graphs rendered block by block; each render's output bits, channel
// count and answer are folded into one checksum per graph and block size.
// The table was taken from the engine as it rendered before its render path
// was reworked, so any change in any sample of any block shows here.
namespace {

constexpr int kBlocks = 6;
// Block sizes: a whole number of vectors, and one with a tail.
const int kBlockSizes[] = {64, 67};

// FNV-1a over 64 bits.
constexpr std::uint64_t kHashBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kHashPrime = 0x100000001b3ull;

void fold(std::uint64_t& hash, const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= kHashPrime;
    }
}

// Owns one graph at a time and its audio system.
class GoldenGraphs
{
public:
    ~GoldenGraphs() { clear(); }

    void start(int frames)
    {
        clear();
        m_system = std::make_unique<ZuTestAudioSys>();
        m_system->start(frames);
    }

    // Tracks with no, one and four inserts (the third slot of the last
    // disabled) into a stereo master; ramps, so a frame or channel out of
    // place shows.
    std::uint64_t insertChains()
    {
        ZuAudioProcess* master = bus(kBusTypeStereo);
        track(make<ZuTestRamp>(2), {}, master);
        track(make<ZuTestTone>(2, 0.25f), {0.5f}, master);
        ZuAudioProcess* last = track(make<ZuTestRamp>(2), {0.75f, 1.25f, -1.0f, 0.999f}, master);
        last->setInsertEnabled(2, false);
        return render(master);
    }

    // Sources of other widths mixed into masters of each layout.
    std::uint64_t layouts()
    {
        struct Row
        {
            int busType;
            int channels;
            std::initializer_list<int> sources;
        };
        const Row rows[] = {
            {kBusTypeMono, 0, {2, 6, 1}},       {kBusTypeStereo, 0, {1, 4, 8, 16, 70}},
            {kBusTypeQuadro, 0, {1, 2, 6, 8}},  {kBusType51, 0, {2, 1}},
            {kBusTypeMany, 70, {2, 70}},
        };
        std::uint64_t hash = kHashBasis;
        for (const Row& row : rows) {
            ZuAudioProcess* master = bus(row.busType, row.channels);
            for (int channels : row.sources)
                master->addSource(make<ZuTestRamp>(channels));
            // Adding a source widens the master; the row's layout holds.
            master->setBusType(row.busType, row.channels);
            const std::uint64_t sum = render(master);
            fold(hash, &sum, sizeof sum);
        }
        return hash;
    }

    // A source that answers silence, one shared by two tracks, a blocked
    // one, and a track whose inserts are switched off.
    std::uint64_t silentSharedAndBlocked()
    {
        ZuAudioProcess* master = bus(kBusTypeStereo);
        ZuTestTone* quiet = make<ZuTestTone>(2, 0.5f);
        quiet->setAnswer(false);
        track(quiet, {0.5f}, master);
        ZuTestRamp* shared = make<ZuTestRamp>(2);
        track(shared, {0.5f}, master);
        track(shared, {2.0f, 0.25f}, master);
        ZuTestTone* blocked = make<ZuTestTone>(2, 4.0f);
        blocked->setBlocked(true);
        master->addSource(blocked);
        ZuAudioProcess* dry = track(make<ZuTestRamp>(2), {8.0f}, master);
        dry->setInsertsActive(false);
        return render(master);
    }

    // A master with one source read in place, then with none at all.
    std::uint64_t singleAndNoSource()
    {
        ZuAudioProcess* master = bus(kBusTypeStereo);
        ZuAudioProcess* t = track(make<ZuTestRamp>(2), {0.5f, 0.5f}, master);
        return render(master, [&](int b) {
            if (b == kBlocks / 2)
                master->removeSource(t);
        });
    }

    // Edits between blocks: a source added, an insert taken out and put
    // back in another slot, a slot disabled and enabled, a source widened.
    std::uint64_t editsBetweenBlocks()
    {
        ZuAudioProcess* master = bus(kBusTypeStereo);
        ZuTestRamp* late = make<ZuTestRamp>(2);
        ZuAudioProcess* t = track(make<ZuTestRamp>(2), {0.5f, 3.0f}, master);
        ZuTestGain* moved = make<ZuTestGain>(-0.5f);
        ZuAudioProcess* mono = make<ZuTestTone>(1, 0.125f);
        master->addSource(mono);
        return render(master, [&](int b) {
            switch (b) {
            case 1: master->addSource(late); break;
            case 2: t->setInsert(moved, 5); break;
            case 3: t->setInsertEnabled(0, false); break;
            case 4:
                t->setInsertEnabled(0, true);
                t->removeInsertAt(1, false);
                break;
            case 5: mono->setBusType(kBusTypeStereo, 0); break;
            default: break;
            }
        });
    }

    // Host slices shorter than the block, of several lengths.
    std::uint64_t hostSlices()
    {
        ZuAudioProcess* master = bus(kBusTypeStereo);
        track(make<ZuTestRamp>(2), {0.5f}, master);
        track(make<ZuTestRamp>(1), {}, master);
        return render(master, {}, [](int b) { return b % 3 == 0 ? 0 : 7 * b + 1; });
    }

    // Mixer strips (volume, pan, metering, an insert) into "Stereo Out",
    // with a volume change that ramps over one block.
    std::uint64_t strips()
    {
        m_mixer = new ZuAudioMixer(nullptr);
        m_mixer->createDefaultOutput();
        ZuAudioChannel* out = m_mixer->defaultOutputChannel();
        std::vector<ZuAudioChannel*> strips;
        const double pans[] = {0.3, 0.5, 0.8};
        for (double pan : pans) {
            ZuAudioChannel* strip = m_mixer->createChannel(ZuAudioChannel::kTypeAudioTrack, nullptr);
            strip->valueById(ZuAudioChannel::VolumeId)->setValue(0.4);
            strip->valueById(ZuAudioChannel::PanId)->setValue(pan);
            strip->setMetering(true);
            strip->attach();
            strip->setDeletesInserts(false);
            strip->addSource(make<ZuTestRamp>(2));
            strip->setInsert(make<ZuTestGain>(0.75f), 0);
            m_tracks.push_back(strip);
            strips.push_back(strip);
        }
        return render(out, [&](int b) {
            if (b == 2)
                strips[1]->valueById(ZuAudioChannel::VolumeId)->setValue(0.7);
        });
    }

private:
    // Mixers, strips and inserts are released before the processes they
    // point at, the audio system last.
    void clear()
    {
        for (ZuAudioProcess* p : m_tracks)
            p->removeAllInserts(false);
        m_tracks.clear();
        if (m_mixer)
            m_mixer->release();
        m_mixer = nullptr;
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            it->reset();
        m_owned.clear();
        m_system.reset();
    }

    template <typename T, typename... Args>
    T* make(Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        raw->setDeletesInserts(false);
        m_owned.push_back(std::move(p));
        return raw;
    }

    ZuAudioProcess* bus(int busType, int channels = 0)
    {
        ZuAudioProcess* p = make<ZuAudioProcess>();
        p->setBusType(busType, channels);
        return p;
    }

    // A track process reading the source, with gain inserts from slot 0.
    ZuAudioProcess* track(ZuAudioProcess* source, std::initializer_list<float> gains, ZuAudioProcess* into)
    {
        ZuAudioProcess* t = make<ZuAudioProcess>();
        t->addSource(source, true);
        int slot = 0;
        for (float g : gains)
            t->setInsert(make<ZuTestGain>(g), slot++);
        m_tracks.push_back(t);
        if (into)
            into->addSource(t);
        return t;
    }

    // Renders kBlocks blocks of root; before block b, edit(b) runs on this
    // thread, and slice(b), when positive, is the host slice rendered.
    std::uint64_t render(ZuAudioProcess* root, const std::function<void(int)>& edit = {},
                         const std::function<int(int)>& slice = {})
    {
        std::uint64_t hash = kHashBasis;
        for (int b = 0; b < kBlocks; ++b) {
            if (edit)
                edit(b);
            const int frames = slice ? slice(b) : 0;
            m_system->testDevice()->blockWork = [&] {
                ZuAudioBuffer::setRenderFrames(frames);
                const bool answer = root->process();
                const ZuAudioBuffer* out = root->output();
                const int channels = out->channelCount();
                fold(hash, &answer, sizeof answer);
                fold(hash, &channels, sizeof channels);
                for (int c = 0; c < channels; ++c)
                    fold(hash, out->channel(c), sizeof(float) * size_t(out->frameCount()));
                ZuAudioBuffer::setRenderFrames(0);
            };
            m_system->testDevice()->runBlock();
            m_system->testDevice()->blockWork = nullptr;
        }
        return hash;
    }

    std::unique_ptr<ZuTestAudioSys> m_system;
    std::vector<std::unique_ptr<ZuAudioProcess>> m_owned;
    std::vector<ZuAudioProcess*> m_tracks;
    ZuAudioMixer* m_mixer = nullptr;
};

} // namespace

TEST(GraphRenderTest, outputUnchangedSampleForSample)
{
    struct Row
    {
        const char* name;
        std::uint64_t (GoldenGraphs::*build)();
        std::uint64_t sums[2];
    };
    const Row rows[] = {
        {"insertChains", &GoldenGraphs::insertChains, {0x612ccb7a6d406fcfull, 0x02b9f4c4b1b01972ull}},
        {"layouts", &GoldenGraphs::layouts, {0x40a706a7a5601ae3ull, 0x5af0c1618735d5c3ull}},
        {"silentSharedAndBlocked", &GoldenGraphs::silentSharedAndBlocked, {0x7b57ef1f36490413ull, 0x63982c950c1f8a83ull}},
        {"singleAndNoSource", &GoldenGraphs::singleAndNoSource, {0x483cc62160624b9cull, 0xb7a3eb8617600f97ull}},
        {"editsBetweenBlocks", &GoldenGraphs::editsBetweenBlocks, {0x2c0cd9af5f9bdf0dull, 0x408300f15a66998dull}},
        {"hostSlices", &GoldenGraphs::hostSlices, {0x911bbafca07a29bcull, 0x970f24892cbe3b5eull}},
        {"strips", &GoldenGraphs::strips, {0x1ac7573d9dade843ull, 0xd278fb5397da63a9ull}},
    };
    for (const Row& row : rows) {
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << kBlockSizes[s] << " frames");
            GoldenGraphs graphs;
            graphs.start(kBlockSizes[s]);
            const std::uint64_t sum = (graphs.*row.build)();
            EXPECT_EQ(sum, row.sums[s]) << std::hex << "0x" << sum;
        }
    }
}
