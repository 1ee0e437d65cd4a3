/*
 * Renders small graphs of processes one block at a time on a test device and checks the samples,
 * the layouts and the bookkeeping around them. A test builds its graph from processes the fixture
 * owns, joins them as sources or inserts, and lets the device's block call process on the roots,
 * which pull the rest. Processes register with the audio system, so they must be destroyed before
 * it. Most tests render on the calling thread; one renders on a second thread while the graph is
 * edited.
 */
#include "audio/driver/zuaudiosys.h"
#include "audio/iaudioprocessobserver.h"
#include "audio/zuaudiobuffer.h"
#include "audio/zuaudioport.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudioprocess.h"
#include "audio/zubusnode.h"
#include "audio/zupinnode.h"
#include "zutestaudio.h"
#include "zutestaudiosys.h"
#include "zutestgain.h"
#include "support/testwait.h"
#include "zutesttone.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Reads the first frame only. A missing channel gives -999, a value no test expects, so the
// comparison fails without a null pointer being read.
float sampleOf(ZuAudioProcess* p, int channel = 0)
{
    return p->outputChannel(channel) ? p->outputChannel(channel)[0] : -999.0f;
}

class AudioProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        system = std::make_unique<ZuTestAudioSys>();
        system->start();
    }
    void TearDown() override
    {
        // The processes leave the system's list of receivers as they are destroyed, so the system
        // has to be alive still.
        processes.clear();
        system.reset();
    }

    // Runs one driver block that pulls the given processes in order;
    // returns the answer of the last one.
    bool block(std::initializer_list<ZuAudioProcess*> roots)
    {
        // Stays false when no roots are given. The work function refers to this variable and to
        // the list, both local, so it is cleared before returning.
        bool answer = false;
        std::vector<ZuAudioProcess*> list(roots);
        system->testDevice()->blockWork = [&] {
            for (ZuAudioProcess* p : list)
                answer = p->process();
        };
        system->testDevice()->runBlock();
        system->testDevice()->blockWork = nullptr;
        return answer;
    }

    // Keeps the object until TearDown and hands out a plain pointer. A process that deletes its
    // sources or inserts must not be given one of these without being told to leave them, or it
    // would be deleted twice.
    template <typename T, typename... Args>
    T* make(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        processes.push_back(std::move(owned));
        return raw;
    }

    // Sets the two channels at once, so a test can read or fill the output before any source is
    // added.
    ZuAudioProcess* stereoProcess()
    {
        ZuAudioProcess* p = make<ZuAudioProcess>();
        p->setBusType(kBusTypeStereo, 0);
        return p;
    }

    std::unique_ptr<ZuTestAudioSys> system;
    std::vector<std::unique_ptr<ZuAudioProcess>> processes;
};

TEST_F(AudioProcessTest, sharedSourceRendersOncePerCycle)
{
    struct Case
    {
        int consumers;
        int callsPerConsumer;
        int cycles;
    };
    // In the last case three consumers pull twice each, which is 6 calls a cycle and 24 over 4
    // cycles, yet the tone must render 4 times. Later calls in a cycle get the finished block.
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.consumers << "x" << c.callsPerConsumer << "x" << c.cycles);
        ZuTestTone* tone = make<ZuTestTone>(2, 0.25f);
        std::vector<ZuAudioProcess*> consumers;
        for (int i = 0; i < c.consumers; ++i) {
            consumers.push_back(stereoProcess());
            consumers.back()->addSource(tone);
        }
        for (int cycle = 0; cycle < c.cycles; ++cycle) {
            // Answers are collected inside the block and checked after it, which keeps the
            // assertions out of the render callback.
            std::vector<bool> answers;
            system->testDevice()->blockWork = [&] {
                for (ZuAudioProcess* consumer : consumers) {
                    for (int call = 0; call < c.callsPerConsumer; ++call)
                        answers.push_back(consumer->process());
                }
            };
            system->testDevice()->runBlock();
            for (bool answer : answers)
                EXPECT_TRUE(answer);
            // True when the last call in the cycle found the block already rendered, which needs
            // more than one call: two consumers, or one that pulls twice.
            EXPECT_EQ(tone->isRepeatCall(), c.consumers > 1 || c.callsPerConsumer > 1);
            for (ZuAudioProcess* consumer : consumers)
                EXPECT_EQ(sampleOf(consumer, 1), 0.25f);
        }
        // The function still refers to this round's local consumers, so it is removed before they
        // go.
        system->testDevice()->blockWork = nullptr;
        EXPECT_EQ(tone->renders(), c.cycles);
    }
}

TEST_F(AudioProcessTest, mixingSkipsSilentSources)
{
    // A source that answers false is left out even when its buffer holds samples: 1, a silent 100
    // and 2 give 3. If the first source is silent, the next one must be copied and not added to
    // old contents. The process answers true when at least one source did.
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, bool>> sources; // value, answer
        bool answer;
        float mixed;
    };
    const Case cases[] = {
        {"no sources", {}, false, 0.0f},
        {"one source", {{2.0f, true}}, true, 2.0f},
        {"first silent, second copied", {{100.0f, false}, {2.0f, true}}, true, 2.0f},
        {"silent between", {{1.0f, true}, {100.0f, false}, {2.0f, true}}, true, 3.0f},
        {"all silent", {{1.0f, false}, {2.0f, false}}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuAudioProcess* mix = stereoProcess();
        // An old value that would show if the output were not cleared. Both the case without
        // sources and the one with silent sources must end at 0.
        mix->outputChannel(0)[0] = 42.0f;
        for (const auto& [value, answer] : c.sources) {
            ZuTestTone* tone = make<ZuTestTone>(2, value);
            tone->setAnswer(answer);
            mix->addSource(tone);
        }
        EXPECT_EQ(block({mix}), c.answer);
        EXPECT_EQ(sampleOf(mix), c.mixed);
    }
}

TEST_F(AudioProcessTest, mixingDefinesEveryOutputChannel)
{
    struct Case
    {
        const char* name;
        int busType;
        std::vector<std::pair<int, float>> sources; // channels, value
        std::vector<float> expected;
    };
    // A mono source goes to both stereo channels, and channels beyond those of a source are set to
    // 0. With stereo 2 and mono 3 each channel holds 2 + 3 = 5; behind the gain of 0.5 that
    // becomes 2.5, which a float holds exactly.
    const Case cases[] = {
        {"same layout", kBusTypeStereo, {{2, 2.0f}}, {2.0f, 2.0f}},
        {"mono into stereo", kBusTypeStereo, {{1, 2.0f}}, {2.0f, 2.0f}},
        {"stereo into 5.1", kBusType51, {{2, 2.0f}}, {2.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"two stereo into 5.1", kBusType51, {{2, 2.0f}, {2, 3.0f}}, {5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"stereo and mono", kBusTypeStereo, {{2, 2.0f}, {1, 3.0f}}, {5.0f, 5.0f}},
    };
    // Without inserts, and behind a gain insert that reads its input in place.
    for (float gain : {0.0f, 0.5f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", gain " << gain);
            ZuAudioProcess* mix = make<ZuAudioProcess>();
            mix->setBusType(c.busType, 0);
            mix->setDeletesInserts(false);
            for (const auto& [channels, value] : c.sources)
                mix->addSource(make<ZuTestTone>(channels, value));
            if (gain > 0.0f)
                mix->setInsert(make<ZuTestGain>(gain), 0);
            // Whatever the buffers held before must not show through.
            for (ZuAudioProcess* p : {mix, mix->inserts().value(0)}) {
                for (int ch = 0; p && ch < p->outputChannelCount(); ++ch)
                    std::fill(p->outputChannel(ch), p->outputChannel(ch) + p->output()->frameCount(), 42.0f);
            }
            ASSERT_TRUE(block({mix}));
            ASSERT_EQ(mix->outputChannelCount(), int(c.expected.size()));
            for (int ch = 0; ch < mix->outputChannelCount(); ++ch) {
                const float want = gain > 0.0f ? c.expected[size_t(ch)] * gain : c.expected[size_t(ch)];
                const float* samples = mix->outputChannel(ch);
                const int frames = mix->output()->frameCount();
                // Counts the matching samples over the whole block, so a buffer that is right at
                // its start and stale further on fails as well.
                EXPECT_EQ(std::count(samples, samples + frames, want), frames) << "channel " << ch;
            }
        }
    }
}

TEST_F(AudioProcessTest, sourceListEdits)
{
    ZuAudioProcess* mix = stereoProcess();
    ZuTestTone* tone = make<ZuTestTone>(2);
    QSignalSpy added(mix, &ZuAudioProcess::sourceAddedSignal);
    QSignalSpy removed(mix, &ZuAudioProcess::sourceRemovedSignal);

    // Of these six calls one takes effect. The second is a duplicate, then come null, the process
    // itself, which would be a loop, and the ports 1 and -1, which do not exist for adding.
    mix->addSource(tone);
    mix->addSource(tone);
    mix->addSource(nullptr);
    mix->addSource(mix);
    mix->addSource(tone, false, 1);
    mix->addSource(tone, false, -1);
    EXPECT_EQ(mix->sourceCount(0), 1);
    // For counting, -1 means the sum over the ports; a port that does not exist counts as empty.
    EXPECT_EQ(mix->sourceCount(-1), 1);
    EXPECT_EQ(mix->sourceCount(3), 0);
    EXPECT_TRUE(mix->sources(3).isEmpty());
    EXPECT_TRUE(mix->hasSource(tone));
    EXPECT_EQ(added.count(), 1);

    mix->removeSource(nullptr, -1);
    mix->removeSource(mix, -1);
    // The tone is on port 0, so removing it from port 2 changes nothing and emits nothing.
    // disconnectSource needs no port.
    mix->removeSource(tone, 2);
    EXPECT_EQ(removed.count(), 0);
    mix->disconnectSource(tone);
    EXPECT_EQ(removed.count(), 1);
    // The second argument of the signal is the source that left.
    EXPECT_EQ(removed.first().at(1).value<ZuAudioProcess*>(), tone);
    EXPECT_FALSE(mix->hasSource(tone));
}

// The signal runs: own sources, then the enabled inserts from the lowest
// slot up, and back from the highest into the output.
TEST_F(AudioProcessTest, insertChainOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> chain; // slot, gain, in setting order
        QStringList order;
        float output;
    };
    const Case cases[] = {
        {"no inserts", {}, {}, 1.0f},
        {"slots 2 and 5", {{2, 2.0f}, {5, 3.0f}}, {"s2", "s5"}, 6.0f},
        {"set high slot first", {{5, 3.0f}, {2, 2.0f}}, {"s2", "s5"}, 6.0f},
        {"three slots", {{15, 5.0f}, {0, 2.0f}, {7, 3.0f}}, {"s0", "s7", "s15"}, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        ZuAudioProcess* channel = stereoProcess();
        channel->setDeletesInserts(false);
        channel->addSource(make<ZuTestTone>(2, 1.0f));
        // A map sorts by slot, whatever order the case sets the inserts in, so walking it gives
        // the expected chain from the bottom up.
        std::map<int, ZuAudioProcess*> bySlot;
        for (const auto& [slot, gain] : c.chain) {
            ZuTestGain* insert = make<ZuTestGain>(gain, &log);
            insert->setName(QStringLiteral("s%1").arg(slot));
            channel->setInsert(insert, slot);
            bySlot[slot] = insert;
        }
        // Each enabled insert's source is the one in the next lower slot,
        // the lowest one's is the channel itself.
        ZuAudioProcess* below = channel;
        for (const auto& [slot, insert] : bySlot) {
            EXPECT_EQ(insert->sources(0), QList<ZuAudioProcess*>{below}) << slot;
            below = insert;
        }
        // The gains multiply along the chain: slots 0, 7 and 15 make 1 × 2 × 3 × 5 = 30. The
        // product is the same in any order, so the order itself is checked through the log.
        EXPECT_EQ(block({channel}), true);
        EXPECT_EQ(log, c.order);
        EXPECT_EQ(sampleOf(channel, 1), c.output);
    }
}

TEST_F(AudioProcessTest, insertEditsRebuildTheChain)
{
    QStringList log;
    ZuAudioProcess* channel = stereoProcess();
    channel->addSource(make<ZuTestTone>(2, 1.0f));
    auto low = std::make_unique<ZuTestGain>(2.0f, &log);
    auto high = std::make_unique<ZuTestGain>(3.0f, &log);
    // Both inserts are held by unique_ptr in this test. With this set, the removals below leave
    // them alive although they are asked to delete.
    channel->setDeletesInserts(false);
    channel->setInsert(low.get(), 2);
    channel->setInsert(high.get(), 5);

    struct Step
    {
        const char* name;
        std::function<void()> edit;
        bool answer;
        float output;
    };
    // Each step starts from the chain the one before left. Disabling slot 5 leaves the gain of 2,
    // switching the chain off leaves the tone's 1, and removing "low" leaves 3. A blocked insert
    // at the end of the chain is different from a disabled one: it is not bypassed but silences
    // the process, which answers false.
    const Step steps[] = {
        {"both", [] {}, true, 6.0f},
        {"slot 16 and -1 ignored",
         [&] {
             channel->setInsertEnabled(16, false);
             channel->setInsertEnabled(-1, false);
             channel->setInsert(low.get(), 16);
         },
         true, 6.0f},
        {"high disabled", [&] { channel->setInsertEnabled(5, false); }, true, 2.0f},
        {"high enabled", [&] { channel->setInsertEnabled(5, true); }, true, 6.0f},
        {"chain inactive", [&] { channel->setInsertsActive(false); }, true, 1.0f},
        {"chain active", [&] { channel->setInsertsActive(true); }, true, 6.0f},
        {"silent chain end gives silence", [&] { high->setBlocked(true); }, false, 0.0f},
        {"chain end back", [&] { high->setBlocked(false); }, true, 6.0f},
        {"low removed", [&] { channel->removeInsert(low.get(), true); }, true, 3.0f},
        {"all removed", [&] { channel->removeAllInserts(true); }, true, 1.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(block({channel}), step.answer);
        EXPECT_EQ(sampleOf(channel), step.output);
    }
    EXPECT_TRUE(channel->inserts().isEmpty());
    // An emptied slot reads as disabled, and so does a number past the last slot, 15.
    EXPECT_FALSE(channel->insertEnabled(2));
    EXPECT_FALSE(channel->insertEnabled(16));
    // A removed insert has lost its source in the chain too, so it no longer pulls this process
    // when used elsewhere.
    EXPECT_TRUE(high->sources(0).isEmpty());
}

TEST_F(AudioProcessTest, removedInsertIsDeletedWhenOwned)
{
    ZuAudioProcess* channel = stereoProcess();
    QPointer<ZuTestGain> insert = new ZuTestGain(2.0f);
    channel->setInsert(insert, 3);
    // Two slots now hold one object. Removing slot 3 deletes it, so slot 4 must be cleared as
    // well, or the next block would call a dead insert.
    channel->setInsert(insert, 4); // the same insert in a second slot
    channel->removeInsertAt(3, true);
    EXPECT_TRUE(insert.isNull());
    EXPECT_TRUE(channel->inserts().isEmpty());
    EXPECT_TRUE(block({channel}) == false);
}

TEST_F(AudioProcessTest, busTypeOnlyWidens)
{
    ZuAudioProcess* mix = stereoProcess();
    ZuTestTone* six = make<ZuTestTone>(6);
    ZuTestTone* mono = make<ZuTestTone>(1);
    ZuTestTone* many = make<ZuTestTone>(70);
    struct Step
    {
        const char* name;
        std::function<void()> edit;
        int busType;
        int channels;
    };
    // The steps build on each other. Adding a source can widen the layout but not narrow it, and
    // removing one leaves it alone. Narrowing takes the adopting form of addSource, for which the
    // mono tone is first removed, since adding a present source does nothing. 70 channels fit no
    // fixed layout and give kBusTypeMany.
    const Step steps[] = {
        {"six channels widen", [&] { mix->addSource(six); }, kBusType51, 6},
        {"mono keeps", [&] { mix->addSource(mono); }, kBusType51, 6},
        {"removal keeps", [&] { mix->removeSource(six, -1); }, kBusType51, 6},
        {"adopting takes the source's layout", [&] {
             mix->removeSource(mono, -1);
             mix->addSource(mono, true);
         },
         kBusTypeMono, 1},
        {"beyond 64 channels", [&] { mix->addSource(many); }, kBusTypeMany, 70},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(mix->output()->busType(), step.busType);
        EXPECT_EQ(mix->outputChannelCount(), step.channels);
    }
    // The sum over the present sources, mono 1 and many 70; the one with six was removed. It is
    // not the width of the output, which is 70.
    EXPECT_EQ(mix->sourceChannelCount(), 71);

    // Adaptation runs from the leaves downward.
    ZuAudioProcess* top = stereoProcess();
    ZuAudioProcess* middle = make<ZuAudioProcess>();
    top->addSource(middle);
    // Added to the port directly, so "middle" does not widen on its own and still has its old
    // layout.
    middle->ports().first()->addSource(make<ZuTestTone>(8)); // behind its back
    // "middle" must adapt to the 8 channels before "top" looks at it; the other way round "top"
    // would take its old width.
    top->adaptBusType();
    EXPECT_EQ(middle->output()->busType(), kBusType71);
    EXPECT_EQ(top->output()->busType(), kBusType71);
}

TEST_F(AudioProcessTest, lockHoldsTheRenderOff)
{
    ZuAudioProcess* mix = stereoProcess();
    mix->addSource(make<ZuTestTone>(2, 1.0f));
    struct Step
    {
        const char* name;
        std::function<void()> edit;
        bool answer;
    };
    // Locks are counted: two locks need two unlocks. The extra unlock must not take the count
    // below 0, or the single lock that follows would not hold. Blocking is a switch apart from the
    // count and silences the process without a lock.
    const Step steps[] = {
        {"free", [] {}, true},
        {"locked", [&] { mix->lock(); }, false},
        {"nested", [&] { mix->lock(); }, false},
        {"one unlock of two", [&] { mix->unlock(); }, false},
        {"unlocked", [&] { mix->unlock(); }, true},
        {"extra unlock", [&] { mix->unlock(); }, true},
        {"locked again", [&] { mix->lock(); }, false},
        {"blocked", [&] {
             mix->unlock();
             mix->setBlocked(true);
         },
         false},
        {"unblocked", [&] { mix->setBlocked(false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(block({mix}), step.answer);
    }
}

// Every way a process changes its output's shape holds the render off: the
// audio thread renders the graph block after block while each edit below
// reshapes the middle process (the sanitizer build reports any that does not).
TEST_F(AudioProcessTest, reshapingWhileTheAudioThreadRenders)
{
    // Each new shape has to be rendered a few times before the next edit, so that the blocks
    // really meet it.
    constexpr int kBlocksPerShape = 3;
    ZuAudioProcess* top = stereoProcess();
    ZuAudioProcess* mix = stereoProcess();
    top->addSource(mix);
    mix->addSource(make<ZuTestTone>(2, 1.0f));
    ZuTestTone* six = make<ZuTestTone>(6);
    ZuTestTone* mono = make<ZuTestTone>(1);
    ZuAudioProcess* inner = stereoProcess();
    mix->addSource(inner);

    QDomDocument doc;
    const QDomElement element = doc.createElement(QStringLiteral("node"));
    QDomElement properties = doc.createElement(QStringLiteral("properties"));
    properties.setAttribute(QStringLiteral("busType"), kBusTypeMono);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Set before the thread starts and cleared after it is joined, because the running thread
    // reads it.
    system->testDevice()->blockWork = [&] { top->process(); };
    std::thread audio([&] {
        // Ends on the stop flag, or when the device refuses a block; the wait in the steps then
        // runs out and the test fails instead of hanging.
        while (!stop.load() && system->testDevice()->runBlock())
            blocks.fetch_add(1);
    });
    struct Step
    {
        const char* name;
        std::function<void()> edit;
        int channels;
    };
    // The widths follow from the sources present: the document's mono is taken as it stands
    // despite the source with six channels, while adopting mono starts from 1 and is widened back
    // to 6. In the last step "inner" grows to 8 behind an existing connection, so "mix" has to
    // adapt.
    const Step steps[] = {
        {"a set layout", [&] { mix->setBusType(kBusTypeMono, 0); }, 1},
        {"a wider source joins", [&] { mix->addSource(six); }, 6},
        {"a document's layout", [&] { mix->readProperties(element, properties); }, 1},
        // Mono first, then widened back to the widest source.
        {"adopting a source's layout", [&] { mix->addSource(mono, true); }, 6},
        {"a source widens, then the process adapts", [&] {
             inner->addSource(make<ZuTestTone>(8));
             mix->adaptBusType();
         },
         8},
    };
    bool ran = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(mix->outputChannelCount(), step.channels);
        const int seen = blocks.load();
        // The result is gathered and not asserted here: leaving early would destroy a thread that
        // is still running and end the program. After one failed wait the later ones are skipped.
        ran = ran && orvanta::test::spinUntil([&] { return blocks.load() >= seen + kBlocksPerShape; });
    }
    stop.store(true);
    audio.join();
    system->testDevice()->blockWork = nullptr;
    EXPECT_TRUE(ran) << "the audio thread rendered throughout";
}

TEST_F(AudioProcessTest, blockSizeChangeReshapesTheGraph)
{
    ZuAudioProcess* top = stereoProcess();
    ZuAudioProcess* middle = stereoProcess();
    ZuTestTone* tone = make<ZuTestTone>(2, 1.0f);
    top->addSource(middle);
    middle->addSource(tone);
    block({top});
    EXPECT_EQ(sampleOf(top), 1.0f);
    system->setFixedBlockSize(256);
    // The change of size reaches sources and consumers alike, through the system and without a
    // render.
    for (ZuAudioProcess* p : {top, middle, static_cast<ZuAudioProcess*>(tone)}) {
        EXPECT_EQ(p->blockSize(), 256);
        EXPECT_EQ(p->output()->frameCount(), 256);
    }
    // New buffers start silent, so the old sample is gone until the next block runs.
    EXPECT_EQ(sampleOf(top), 0.0f);
    block({top});
    // Frame 255 is the last of the new block, so the render has filled the whole length.
    EXPECT_EQ(top->outputChannel(1)[255], 1.0f);
}

TEST_F(AudioProcessTest, leavingProcessLeavesEveryConsumer)
{
    ZuAudioProcess* a = stereoProcess();
    ZuAudioProcess* b = stereoProcess();
    auto shared = std::make_unique<ZuTestTone>(2);
    a->addSource(shared.get());
    b->addSource(shared.get());
    // The source is destroyed while two processes still list it and must take itself out of both,
    // or the next block would call it.
    shared.reset();
    EXPECT_EQ(a->sourceCount(-1), 0);
    EXPECT_EQ(b->sourceCount(-1), 0);
    EXPECT_FALSE(block({a}));

    // Two owners of one source: it is deleted once.
    auto owner1 = std::make_unique<ZuAudioProcess>();
    auto owner2 = std::make_unique<ZuAudioProcess>();
    owner1->setDeletesSources(true);
    owner2->setDeletesSources(true);
    QPointer<ZuTestTone> owned = new ZuTestTone(2);
    owner1->addSource(owned);
    owner2->addSource(owned);
    // Deleting "owner1" deletes the tone, which leaves "owner2" as it goes, so that "owner2" finds
    // nothing left to delete.
    owner1.reset();
    EXPECT_TRUE(owned.isNull());
    EXPECT_EQ(owner2->sourceCount(-1), 0);
        // The audio device and its bus processes listen to the system as well.
    ZuAudioDevice* device = system->defaultAudioDevice();
    // The first 1 is "owner2" and the second the device; "a" and "b" are among the fixture's
    // processes. The destroyed processes must be gone from the list, or the sum would be higher.
    EXPECT_EQ(system->receivers().size(), 1 + int(processes.size()) + 1 + device->allBuses().size());
}

TEST_F(AudioProcessTest, nodeAttributesLiveOnThePropertiesElement)
{
    ZuAudioProcess* p = make<ZuAudioProcess>();
    p->setBusType(kBusType51, 0);
    p->setX(12);
    p->setY(-3);
    p->setID(77);
    p->setName(QStringLiteral("Track 1"));
    EXPECT_EQ(p->measurementLabel, QStringLiteral("Track 1"));
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("node"));
    QDomElement properties = doc.createElement(QStringLiteral("properties"));
    p->writeProperties(element, properties);
    // The attributes must be on the properties element alone, as the reader prefers that place
    // when both have them.
    for (const char* name : {"iD", "x", "y", "busType"}) {
        EXPECT_TRUE(properties.hasAttribute(name)) << name;
        EXPECT_FALSE(element.hasAttribute(name)) << name;
    }

    // Where the reader finds them: the properties element, the node element
    // of older documents, properties first when both have them.
    QDomElement old = doc.createElement(QStringLiteral("node"));
    old.setAttribute(QStringLiteral("iD"), 5);
    old.setAttribute(QStringLiteral("x"), 6);
    old.setAttribute(QStringLiteral("y"), 7);
    old.setAttribute(QStringLiteral("busType"), kBusTypeMono);
    const QDomElement none = doc.createElement(QStringLiteral("properties"));
    struct Case {
        const char* label;
        QDomElement element;
        QDomElement properties;
        int id, x, y, busType;
    };
    // With neither element filled, the numbers fall back to 0 but the layout stays as it was,
    // stereo from stereoProcess. In "both" the node element's 5, 6 and 7 lose to the 77, 12 and -3
    // written above.
    const Case cases[] = {
        {"properties", doc.createElement(QStringLiteral("node")), properties, 77, 12, -3, kBusType51},
        {"older document", old, none, 5, 6, 7, kBusTypeMono},
        {"both", old, properties, 77, 12, -3, kBusType51},
        {"neither: defaults and the current layout", doc.createElement(QStringLiteral("node")), none, 0, 0, 0,
         kBusTypeStereo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZuAudioProcess* q = stereoProcess();
        EXPECT_TRUE(q->readProperties(c.element, c.properties));
        EXPECT_EQ(q->iD(), c.id);
        EXPECT_EQ(q->x(), c.x);
        EXPECT_EQ(q->y(), c.y);
        EXPECT_EQ(q->output()->busType(), c.busType);
    }
}

// Counts the calls and ignores which process made them, so it suits a test with a single process.
struct CountingObserver : IAudioProcessObserver
{
    void processAttached(ZuAudioProcess*) override { ++attached; }
    void processDetached(ZuAudioProcess*) override { ++detached; }
    int attached = 0;
    int detached = 0;
};

TEST_F(AudioProcessTest, observerFollowsTheActiveFlag)
{
    ZuAudioProcess* p = make<ZuAudioProcess>();
    CountingObserver observer;
    p->setObserver(&observer);
    // An observer set while the flag is off is kept but not told.
    EXPECT_EQ(observer.attached, 0);
    p->setObserverActive(true);
    // Setting the flag again must not attach a second time.
    p->setObserverActive(true);
    EXPECT_EQ(observer.attached, 1);
    p->clearObserver();
    EXPECT_EQ(observer.detached, 1);
    EXPECT_EQ(p->observer(), nullptr);
    p->setObserver(&observer);
    // Clearing took the observer away but left the flag on, so the newly set one is attached at
    // once, without another setObserverActive.
    EXPECT_EQ(observer.attached, 2);
    p->setObserverActive(false);
    EXPECT_EQ(observer.detached, 2);
}

TEST_F(AudioProcessTest, pinsReachOutputChannels)
{
    ZuAudioProcess* p = stereoProcess();
    ZuBusNode input(QStringLiteral("in"), kBusDirectionInput);
    ZuBusNode outputNode(QStringLiteral("out"), kBusDirectionOutput);
    ZuPinNode* right = input.addPin(QStringLiteral("Right"), 1);
    right->setChannel(1);
    ZuPinNode* far = input.addPin(QStringLiteral("Far"), 2);
    // Channel 9 lies past the two channels of the process, so the lookup must give null and not a
    // pointer beyond the buffers.
    far->setChannel(9);
    EXPECT_EQ(p->channelForPin(right), p->outputChannel(1));
    EXPECT_EQ(p->channelForPin(far), nullptr);
    // A pin on an output bus node finds no channel here, even though its number would fit; the
    // input pin above does.
    EXPECT_EQ(p->channelForPin(outputNode.addPin(QStringLiteral("L"), 0)), nullptr);
    EXPECT_EQ(p->channelForPin(nullptr), nullptr);
}

} // namespace
