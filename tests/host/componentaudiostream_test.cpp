// The component's audio stream as the simulated host reads it: reads on the
// host's thread, the transport's start and stop reaching the host's stream
// service, and what a host may still hold after terminate.
#include "componentfixture.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/driver/zupluginaudioproxy.h"
#include "audio/zuaudioprocess.h"
#include "audio/zutestramp.h"
#include "audio/zutransport.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "framework/sdkbase/iaudiostream.h"
#include "framework/sdkbase/iaudiostreamaccessor.h"
#include "host/component/zumox3componentaudiostream.h"
#include "host/component/zumox3componentaudiostreamaccessor.h"
#include "host/component/zumox3componentinstance.h"
#include "plugins/host/allocationcounter.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simtransport.h"
#include "support/testwait.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace Tarvik;

// Every StreamTest brings up a complete component in the simulated host, hangs a ramp source on
// the driver's output bus and pulls frames through a reader made by the component's own stream.
// The ramp's samples give away their channel and frame, so a swapped channel, a gap or a repeated
// frame shows in the values. The transport tests call start, stop and locate, then compare the
// stream held by the host's service, or the calls in the host's log, with what should have
// happened. The transport is one object for the process, so a test that starts it has to leave it
// stopped.
constexpr float kUntouched = -7.0f;
constexpr std::int32_t kFailed = IAudioStreamAccessor::kReadFailed;

// An initialised instance whose driver output carries a ramp source beside
// the process object, and a reader of its stream.
class StreamTest : public ComponentFixture
{
protected:
    // Each ASSERT leaves this method at the first failure. GoogleTest then skips the test body but
    // still runs TearDown, which is why the members start as null and are checked there.
    void SetUp() override
    {
        ComponentFixture::SetUp();
        ASSERT_EQ(initialize(), kResultOk);
        m_stream = m_instance->audioStream();
        ASSERT_NE(m_stream, nullptr);
        ZuPluginAudio* driver = m_instance->pluginAudio();
        ASSERT_NE(driver, nullptr);
        // The driver keeps a proxy for the process object; its output bus is where a further
        // source can join the sound that the stream reads.
        ZuPluginAudioProxy* proxy = driver->proxy(static_cast<ZuAudioProcess*>(m_instance->processObject()));
        ASSERT_NE(proxy, nullptr);
        ASSERT_NE(proxy->outputBus(), nullptr);
        // The tests count on frame i being i in the first channel and 1000 + i in the second:
        // frame 5 reads 5 and 1005.
        m_ramp = new ZuTestRamp(2);
        m_bus = proxy->outputBus();
        m_bus->addSource(m_ramp);
        m_reader = m_stream->createAccessor();
    }

    // Undoes SetUp in reverse: reader, source, then the component in the base fixture. A test that
    // has dropped the reader itself must set m_reader to null, or it would be released twice.
    void TearDown() override
    {
        if (m_reader)
            m_reader->release();
        if (m_ramp) {
            // No stream means that the instance was terminated. The bus pointer is then left
            // alone, and just the test's own reference to the ramp is given up.
            if (m_instance && m_instance->audioStream())
                m_bus->removeSource(m_ramp);
            m_ramp->release();
        }
        ComponentFixture::TearDown();
    }

    // The expected ramp samples are zero or more, so a -7 still in place shows that a read did not
    // write to that float.
    std::vector<float> untouched(std::size_t floats) const { return std::vector<float>(floats, kUntouched); }

    // Borrowed from the instance, which answers null once terminated; the fixture does not release
    // it.
    ZuMox3ComponentAudioStream* m_stream = nullptr;
    // Owned: the reference that createAccessor() gave, or null after a test has released it.
    IAudioStreamAccessor* m_reader = nullptr;
    ZuTestRamp* m_ramp = nullptr;
    // Borrowed from the driver's proxy, and set before the ramp is added, so a ramp in TearDown
    // implies a bus.
    ZuAudioProcess* m_bus = nullptr;
};

TEST_F(StreamTest, AReadInterleavesTheChannelsOfOneCycle)
{
    // 256 frames of two channels fill floats 0 to 511. The two extra floats are a guard: index 512
    // is the first one that the read must not write.
    std::vector<float> buffer = untouched(2 * 256 + 2);
    ASSERT_EQ(m_reader->read(256, buffer.data()), 256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(buffer[size_t(2 * i)], float(i)) << i;
        ASSERT_EQ(buffer[size_t(2 * i + 1)], float(1000 + i)) << i;
    }
    EXPECT_EQ(buffer[512], kUntouched);
    // One entry means that the read was served by a single cycle and not split.
    EXPECT_EQ(m_ramp->renderedFrames(), std::vector<int>{256});
}

TEST_F(StreamTest, ReadSizesRenderTheirFramesWhileThePreparedSizeStays)
{
    struct Case
    {
        const char* name;
        std::int32_t frames;
        std::vector<int> rendered;
    };
    // A read larger than the buffers is cut into cycles: 50000 frames render as 44100 and then
    // 5900. The repeated 512 shows that a second read of one size behaves like the first, and a
    // read of no frames succeeds with 0 and renders nothing.
    const Case cases[] = {
        {"512", 512, {512}},
        {"512 again", 512, {512}},
        {"nothing", 0, {}},
        {"beyond the buffers", 50000, {44100, 5900}},
    };
    ZuAudioSys* system = ZuAudioSys::instance();
    ASSERT_NE(system, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ramp->restart();
        // Taken after restart(), this marks where the case's own entries begin in the ramp's list
        // of renders; the entries before it are erased below.
        const int before = m_ramp->renders();
        std::vector<float> buffer = untouched(size_t(2 * c.frames + 2));
        EXPECT_EQ(m_reader->read(c.frames, buffer.data()), c.frames);
        std::vector<int> rendered = m_ramp->renderedFrames();
        rendered.erase(rendered.begin(), rendered.begin() + before);
        EXPECT_EQ(rendered, c.rendered);
        // Probes the first and last frame and both sides of the split: 44099 ends the first cycle,
        // 44100 opens the second. With 512 frames just 0 and 511 are in range; with 0 frames the
        // last index is -1 and every probe is skipped.
        for (std::int32_t i : {0, 44099, 44100, c.frames - 1}) {
            if (i < 0 || i >= c.frames)
                continue;
            EXPECT_EQ(buffer[size_t(2 * i)], float(i)) << i;
            EXPECT_EQ(buffer[size_t(2 * i + 1)], float(1000 + i)) << i;
        }
        EXPECT_EQ(buffer[size_t(2 * c.frames)], kUntouched);
        // However many frames a read asks for, the block size prepared for the host must not
        // follow it.
        EXPECT_EQ(system->blockSize(), ZuMox3ComponentInstance::kHostBlockSize);
    }
}

TEST_F(StreamTest, BadReadsAndAReaderWithOneChannelChangeNothing)
{
    std::vector<float> buffer = untouched(8);
    // A negative count and a missing buffer are refused before rendering, so the buffer keeps its
    // fill and the ramp its count of 0.
    EXPECT_EQ(m_reader->read(-1, buffer.data()), kFailed);
    EXPECT_EQ(m_reader->read(4, nullptr), kFailed);
    EXPECT_EQ(buffer, untouched(8));
    EXPECT_EQ(m_ramp->renders(), 0);

    // The reader stores and reports the new count, yet a read still interleaves two channels: 4
    // frames fill all 8 floats. That the values begin at 0 also shows that the refused reads did
    // not advance the ramp.
    EXPECT_TRUE(m_reader->setChannelCount(1));
    EXPECT_EQ(m_reader->channelCount(), 1);
    ASSERT_EQ(m_reader->read(4, buffer.data()), 4);
    EXPECT_EQ(buffer, (std::vector<float>{0, 1000, 1, 1001, 2, 1002, 3, 1003}));
}

TEST_F(StreamTest, AfterTerminateAHeldReaderFailsAndTouchesNothing)
{
    // The source has to leave while the bus is still there; after terminate TearDown no longer
    // removes it.
    m_bus->removeSource(m_ramp);
    ASSERT_EQ(terminate(), kResultOk);
    EXPECT_EQ(m_instance->audioStream(), nullptr);
    std::vector<float> buffer = untouched(64);
    EXPECT_EQ(m_reader->read(32, buffer.data()), kFailed);
    EXPECT_EQ(buffer, untouched(64));
    // The reader still answers; dropping it later changes nothing.
    EXPECT_EQ(m_reader->channelCount(), 2);
    m_reader->release();
    // Keeps TearDown from releasing the reader a second time.
    m_reader = nullptr;
    EXPECT_FALSE(ZuTransport::instance()->isRunning());
}

using UnboundStreamTest = ComponentFixture;

// This fixture does not call initialize(), so m_instance exists but has no driver. Both cases must
// fail in the same way as a terminated instance does: kFailed, with no float written.
TEST_F(UnboundStreamTest, ReadsWithoutADriverFailAndLeaveTheBufferAlone)
{
    // A stream of no instance, and one of an instance not yet bound to a
    // plug-in audio driver.
    for (ZuMox3ComponentInstance* instance : {static_cast<ZuMox3ComponentInstance*>(nullptr), m_instance}) {
        SCOPED_TRACE(instance ? "unbound instance" : "no instance");
        auto* stream = new ZuMox3ComponentAudioStream(instance, nullptr);
        IAudioStreamAccessor* reader = stream->createAccessor();
        // Gives up the test's own reference at once. From here the reader alone keeps the stream
        // alive, so the raw pointer may be used until the reader is released below.
        static_cast<IAudioStream*>(stream)->release();
        std::vector<float> buffer(16, kUntouched);
        EXPECT_EQ(reader->read(8, buffer.data()), kFailed);
        EXPECT_EQ(buffer, std::vector<float>(16, kUntouched));
        EXPECT_EQ(stream->channelCount(), 2);
        reader->release();
    }
}

TEST_F(StreamTest, TheStreamAndTheReaderAnswerTheirTables)
{
    IAudioStream* stream = m_stream;
    void* object = nullptr;
    ASSERT_EQ(stream->queryInterface(IAudioStream::iid, &object), kResultOk);
    EXPECT_EQ(object, stream);
    // A successful query adds a reference, which has to be given back.
    static_cast<IAudioStream*>(object)->release();
    // object still holds the stream from the query above, so the null checked next proves that a
    // refused query clears it.
    EXPECT_EQ(stream->queryInterface(IAudioStreamAccessor::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    EXPECT_EQ(stream->reserved4(), 0);
    EXPECT_EQ(stream->reserved5(), 0);
    // Two channels of 32-bit samples: 2 * 4 = 8 bytes.
    EXPECT_EQ(stream->bytesPerFrame(), 8);
    EXPECT_EQ(stream->reserved7(), 0);
    EXPECT_EQ(stream->channelCount(), 2);
    EXPECT_EQ(stream->sampleRate(), 48000.0f);
    // The stream is live and has no end, so it reports the largest length there is.
    EXPECT_EQ(stream->lengthInFrames(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(stream->reservedConstant11(), 2);
    EXPECT_EQ(stream->bitsPerSample(), 32);
    EXPECT_EQ(stream->frameRate(), 48000.0f);

    IAudioStreamAccessor* reader = m_reader;
    ASSERT_EQ(reader->queryInterface(FUnknown::iid, &object), kResultOk);
    EXPECT_EQ(object, reader);
    // Creation made one reference and the query above a second, so this is the third. The two
    // releases lead back to 1, the reference that TearDown drops.
    EXPECT_EQ(reader->addRef(), 3);
    EXPECT_EQ(reader->release(), 2);
    EXPECT_EQ(reader->release(), 1);
    EXPECT_TRUE(reader->reservedQuery4());
    reader->reservedHook5();
    reader->reservedHook6();
    reader->reservedHook7();
    EXPECT_EQ(reader->reservedConstant8(), 100000);
    EXPECT_EQ(reader->sampleRate(), 48000.0f);
    EXPECT_TRUE(reader->setSampleRate(44100.0f));
    EXPECT_EQ(reader->sampleRate(), 44100.0f);
    // Pointers to member functions let one loop check every getter with its setter. The value 7
    // differs from each initial value, so a setter that stored nothing would be noticed.
    struct Setting
    {
        const char* name;
        std::int32_t (IAudioStreamAccessor::*get)();
        bool (IAudioStreamAccessor::*set)(std::int32_t);
        std::int32_t initial;
    };
    const Setting settings[] = {
        {"A", &IAudioStreamAccessor::settingA, &IAudioStreamAccessor::setSettingA, 0},
        {"C", &IAudioStreamAccessor::settingC, &IAudioStreamAccessor::setSettingC, 32},
        {"B", &IAudioStreamAccessor::settingB, &IAudioStreamAccessor::setSettingB, 32},
        {"channels", &IAudioStreamAccessor::channelCount, &IAudioStreamAccessor::setChannelCount, 2},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ((reader->*s.get)(), s.initial);
        EXPECT_TRUE((reader->*s.set)(7));
        EXPECT_EQ((reader->*s.get)(), 7);
    }
    EXPECT_EQ(reader->reservedConstant19(), 2);
    EXPECT_TRUE(reader->reservedQuery20());
    EXPECT_EQ(reader->reservedConstant21(), 0);
    reader->reservedHook22();
    EXPECT_EQ(reader->reservedConstant23(), 1.0f);
    reader->reservedHook24();
    EXPECT_EQ(reader->reservedConstant26(), 0);
    EXPECT_EQ(reader->reservedPassThrough27(-12), -12);
    EXPECT_EQ(reader->reservedConstant28(), 0);
    EXPECT_FALSE(reader->reservedQuery29());
}

TEST_F(StreamTest, TheTransportStartsAndStopsTheHostsPullingOnce)
{
    ZuTransport* transport = ZuTransport::instance();
    SimHost::SimAudioStreamService* service = m_host->audioStreamService();
    // Marks the current end of the log, so that calls made during initialisation do not count
    // below.
    const int mark = m_host->log().mark();
    transport->start(0);
    ASSERT_EQ(service->stream(), static_cast<IAudioStream*>(m_stream));
    EXPECT_EQ(service->pull(128), 128);
    // Index 1 is the second channel of frame 0, hence 1000.
    EXPECT_EQ(service->lastRead().at(1), 1000.0f);
    transport->stop();
    EXPECT_EQ(service->stream(), nullptr);
    // Comparing the whole list proves that one start and one stop of the transport lead to exactly
    // one call each.
    EXPECT_EQ(m_host->log().since(mark, QStringLiteral("IHostAudioStreamService")),
              (QStringList{QStringLiteral("host audio streams IHostAudioStreamService.startPulling stream 0 -1 0"),
                           QStringLiteral("host audio streams IHostAudioStreamService.stopPulling")}));
    EXPECT_EQ(service->pull(128), SimHost::SimAudioStreamService::kNoStream);
}

// The host pulls while either transport runs: a stop of one leaves the
// pulling to the other, the last stop ends it.
TEST_F(StreamTest, TheHostPullsWhileEitherTransportRuns)
{
    ZuTransport* transport = ZuTransport::instance();
    SimHost::SimTransport* hostTransport = m_host->transport();
    SimHost::SimAudioStreamService* service = m_host->audioStreamService();
    const IAudioStream* stream = m_stream;
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool pulled;
    };
    // The steps share one state, so their order matters. After the second both transports run, and
    // the host's stop keeps the stream in place; the module's stop then ends the pulling. The last
    // step shows that a stop with nothing running is harmless.
    const std::vector<Step> steps = {
        {"host starts", [&] { hostTransport->start(); }, true},
        {"module starts", [&] { transport->start(0); }, true},
        {"host stops", [&] { hostTransport->stop(); }, true},
        {"module stops", [&] { transport->stop(); }, false},
        {"module starts again", [&] { transport->start(0); }, true},
        {"host starts and stops", [&] { hostTransport->start(); hostTransport->stop(); }, true},
        {"module stops again", [&] { transport->stop(); }, false},
        {"host stops while stopped", [&] { hostTransport->stop(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(service->stream() == stream, step.pulled);
    }

    // After terminate the host's transport reaches nothing.
    terminate();
    hostTransport->start();
    EXPECT_EQ(service->stream(), nullptr);
    hostTransport->stop();
}

TEST_F(StreamTest, DroppingAReaderStopsTheTransportWithoutCallingTheHostBack)
{
    ZuTransport* transport = ZuTransport::instance();
    struct Case
    {
        const char* name;
        bool otherThread;
    };
    for (const Case& c : {Case{"on the GUI thread", false}, Case{"on the host's audio thread", true}}) {
        SCOPED_TRACE(c.name);
        transport->start(0);
        ASSERT_TRUE(transport->isRunning());
        // Taken after the start, so the call that began the pulling is left out and the list
        // expected below is empty.
        const int mark = m_host->log().mark();
        // A second reader beside m_reader: dropping any one of them stops the transport, even
        // while another is held.
        IAudioStreamAccessor* reader = m_stream->createAccessor();
        if (c.otherThread)
            std::thread([reader] { reader->release(); }).join();
        else
            reader->release();
        // A release elsewhere reaches the GUI thread through its queue.
        EXPECT_TRUE(orvanta::test::spinUntil([transport] { return !transport->isRunning(); }));
        EXPECT_EQ(m_host->log().since(mark, QStringLiteral("IHostAudioStreamService")), QStringList());
    }
}

// The host's audio thread reads while the GUI thread starts, stops and
// locates the transport, which follows the host on its tick; read
// allocates nothing.
TEST_F(StreamTest, TheHostReadsWhileTheGuiThreadMovesTheTransport)
{
    ZuTransport* transport = ZuTransport::instance();
    transport->valueByName(QStringLiteral("SyncToHost"))->setValue(1.0);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    std::atomic<long> allocations{0};
    IAudioStreamAccessor* reader = m_reader;
    std::thread host([&] {
        std::vector<float> buffer(2 * 512);
        while (!stop.load()) {
            // Made anew for each read and after the buffer, so the buffer's own allocation is not
            // counted.
            orvanta::test::AllocationCounter counter;
            const std::int32_t read = reader->read(512, buffer.data());
            allocations.fetch_add(counter.count());
            if (read != 512)
                failures.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    int moves = 0;
    // The condition itself does the moving: each call starts, locates or stops, then ticks. As
    // moves has already gone up in the switch, the locates go to 2, 5, 8 and so on. It ends after
    // at least 30 moves and 300 reads, so that both threads have had work.
    const bool done = orvanta::test::spinUntil([&] {
        switch (moves++ % 3) {
        case 0:
            transport->start(0);
            break;
        case 1:
            transport->locate(double(moves));
            break;
        default:
            transport->stop();
            break;
        }
        transport->tick();
        return moves >= 30 && reads.load() >= 300;
    });
    // The thread uses locals of this test by reference and must be joined before they go, so this
    // comes ahead of the checks.
    stop.store(true);
    host.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(allocations.load(), 0);
    // The loop may have ended on a start or a locate, with the transport still running.
    transport->stop();
}

// The host's own pull thread runs until the module asks it to stop.
TEST_F(StreamTest, TheHostsPullThreadEndsWithTheTransportsStop)
{
    ZuTransport* transport = ZuTransport::instance();
    SimHost::SimAudioStreamService* service = m_host->audioStreamService();
    transport->start(0);
    ASSERT_TRUE(service->startThread(256));
    // Waiting for 50 reads makes sure that the thread is truly pulling when the stop comes.
    EXPECT_TRUE(orvanta::test::spinUntil([service] { return service->threadReads() >= 50; }));
    transport->stop();
    // Checked without waiting: stop() may not return before the host's thread has ended.
    EXPECT_FALSE(service->isThreadRunning());
    EXPECT_EQ(service->threadFailures(), 0);
}

} // namespace
