// The plug-in instance base: its state after construction, the live count,
// activation, and the host questions it passes on to a host side or answers
// from the transport.
#include "audio/zuaudiomixer.h"
#include "audio/zuclock.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "plugins/zuplugininstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Uses the stream's default format, which drops trailing zeros: 0.0 becomes "0" and 12.5 stays
// "12.5". The table of questions relies on that spelling.
std::string text(double x)
{
    std::ostringstream out;
    out << x;
    return out.str();
}

std::string text(bool b)
{
    return b ? "true" : "false";
}

// Numerator first, so the fallback signature reads "4/4" and the fake host's reads "7/8".
std::string text(const IZuPlugHostInfo::TimeSignature& signature)
{
    return std::to_string(signature.numerator) + "/" + std::to_string(signature.denominator);
}

// A host side whose every answer differs from the instance's own and which
// logs each call it receives.
class FakeHostInfo : public IZuPlugHostInfo
{
public:
    // Filled in the order the calls arrive. The tests clear it themselves before the call they
    // want to look at.
    Log calls;

    // The calls without an answer log directly, as record() needs a value to return.
    void reservedNotification1() override { calls.push_back("reservedNotification1"); }
    quintptr hostHandle() override { return record("hostHandle", quintptr(0xBEEF)); }
    // Differs from the instance's own 2, so a channel count wrongly passed on to the host would
    // show up as "7" in the answer as well as in the log.
    int inputChannelCount() override { return record("inputChannelCount", 7); }
    int outputChannelCount() override { return record("outputChannelCount", 9); }
    double samplePosition() override { return record("samplePosition", 4410.0); }
    double quarterPosition() override { return record("quarterPosition", 12.5); }
    bool isPlaying() override { return record("isPlaying", true); }
    bool isRecording() override { return record("isRecording", true); }
    double tempo() override { return record("tempo", 133.0); }
    bool hasTempo() override { return record("hasTempo", true); }
    double reservedReal1() override { return record("reservedReal1", 1.25); }
    double reservedReal2() override { return record("reservedReal2", 2.5); }
    double reservedReal3() override { return record("reservedReal3", 3.75); }
    bool reservedFlag1() override { return record("reservedFlag1", true); }
    TimeSignature timeSignature() override { return record("timeSignature", TimeSignature{7, 8}); }
    std::string hostName() override { return record("hostName", std::string("Fake Host")); }
    std::string hostVendor() override { return record("hostVendor", std::string("Fake Vendor")); }
    bool reservedFlag2() override { return record("reservedFlag2", true); }
    bool reservedFlag3() override { return record("reservedFlag3", true); }
    void reservedNotification2() override { calls.push_back("reservedNotification2"); }
    void attachHostProject() override { calls.push_back("attachHostProject"); }
    void detachHostProject() override { calls.push_back("detachHostProject"); }

private:
    // Logs the call and hands the answer back. The logged name has to match the name in the table
    // of questions, because the forwarding test compares the two.
    template <typename T>
    T record(const char* call, T answer)
    {
        calls.push_back(call);
        return answer;
    }
};

// One host question, its answer as text, and that answer with neither a
// host side nor a transport.
struct Question {
    // Doubles as the trace label and as the log entry expected from FakeHostInfo, so it must be
    // spelled like the method.
    const char* name;
    // Takes the interface and not the instance, so the same function can be put to the instance
    // and to the fake host and the two texts compared.
    std::function<std::string(IZuPlugHostInfo&)> ask;
    // For a call that returns nothing the text is empty, and the comparison then shows no more
    // than that the call came back.
    const char* alone;
    // Whether an instance with a host side passes the question on. It is false for the two channel
    // counts, which the instance answers with its own 2 even then.
    bool forwarded;
};

const std::vector<Question>& questions()
{
    // Built on the first call and kept, so the returned reference stays valid for the tests that
    // loop over it.
    static const std::vector<Question> table = {
        {"reservedNotification1", [](IZuPlugHostInfo& h) { h.reservedNotification1(); return std::string(); }, "", true},
        {"hostHandle", [](IZuPlugHostInfo& h) { return std::to_string(h.hostHandle()); }, "0", true},
        {"inputChannelCount", [](IZuPlugHostInfo& h) { return std::to_string(h.inputChannelCount()); }, "2", false},
        {"outputChannelCount", [](IZuPlugHostInfo& h) { return std::to_string(h.outputChannelCount()); }, "2", false},
        {"samplePosition", [](IZuPlugHostInfo& h) { return text(h.samplePosition()); }, "0", true},
        {"quarterPosition", [](IZuPlugHostInfo& h) { return text(h.quarterPosition()); }, "0", true},
        {"isPlaying", [](IZuPlugHostInfo& h) { return text(h.isPlaying()); }, "false", true},
        {"isRecording", [](IZuPlugHostInfo& h) { return text(h.isRecording()); }, "false", true},
        {"tempo", [](IZuPlugHostInfo& h) { return text(h.tempo()); }, "0", true},
        {"hasTempo", [](IZuPlugHostInfo& h) { return text(h.hasTempo()); }, "false", true},
        {"reservedReal1", [](IZuPlugHostInfo& h) { return text(h.reservedReal1()); }, "0", true},
        {"reservedReal2", [](IZuPlugHostInfo& h) { return text(h.reservedReal2()); }, "0", true},
        {"reservedReal3", [](IZuPlugHostInfo& h) { return text(h.reservedReal3()); }, "0", true},
        {"reservedFlag1", [](IZuPlugHostInfo& h) { return text(h.reservedFlag1()); }, "false", true},
        {"timeSignature", [](IZuPlugHostInfo& h) { return text(h.timeSignature()); }, "4/4", true},
        {"hostName", [](IZuPlugHostInfo& h) { return h.hostName(); }, "", true},
        {"hostVendor", [](IZuPlugHostInfo& h) { return h.hostVendor(); }, "", true},
        {"reservedFlag2", [](IZuPlugHostInfo& h) { return text(h.reservedFlag2()); }, "false", true},
        {"reservedFlag3", [](IZuPlugHostInfo& h) { return text(h.reservedFlag3()); }, "false", true},
        {"reservedNotification2", [](IZuPlugHostInfo& h) { h.reservedNotification2(); return std::string(); }, "", true},
        {"attachHostProject", [](IZuPlugHostInfo& h) { h.attachHostProject(); return std::string(); }, "", true},
        {"detachHostProject", [](IZuPlugHostInfo& h) { h.detachHostProject(); return std::string(); }, "", true},
    };
    return table;
}

// Logs the steps of activation and deactivation in the order they run.
class StepInstance : public ZuPluginInstance
{
public:
    // The log belongs to the test and has to outlive the instance, since the hooks write through
    // the plain pointer.
    explicit StepInstance(Log* log) : ZuPluginInstance(nullptr), m_log(log) {}

    // The overrides replace the base hooks without calling them, so a test sees the order of the
    // steps and none of their effects.
    void activationHook() override { m_log->push_back("activation"); }
    void secondActivationHook() override { m_log->push_back("second activation"); }
    void thirdActivationHook() override { m_log->push_back("third activation"); }
    void deactivationHook() override { m_log->push_back("deactivation"); }
    void secondDeactivationHook() override { m_log->push_back("second deactivation"); }
    // Logs the value as well, so that a test can tell which change ran the hook.
    void notifiedValueChanged(int value) override { m_log->push_back("notified " + std::to_string(value)); }

private:
    Log* m_log;
};

// A mixer that logs the default-output request instead of building one.
class StepMixer : public ZuAudioMixer
{
public:
    explicit StepMixer(Log* log) : ZuAudioMixer(nullptr), m_log(log) {}
    // Does not call the base method, so no real output is built while activation still reaches
    // this step.
    void createDefaultOutput() override { m_log->push_back("default output"); }

private:
    Log* m_log;
};

// A clock that stands at a fixed frame.
class FixedClock : public ZuClock
{
public:
    // A value that differs from the fallback answer 0, so that a sample position of 96000 can be
    // traced back to this clock.
    static constexpr qint64 kFrame = 96000;
    qint64 clockSamplePosition() override { return kFrame; }
};

TEST(PluginInstance, FreshInstanceHasTheDocumentedState)
{
    // Instances are made with new and given up with release(). The count test below shows that
    // this one release ends the instance's life.
    auto* instance = new ZuPluginInstance(nullptr);
    // The qualified call runs ZuObject's own version, even if a derived class overrides name().
    EXPECT_EQ(instance->ZuObject::name(), "ZuPluginInstance");
    EXPECT_EQ(instance->inputChannelCount(), 2);
    EXPECT_EQ(instance->outputChannelCount(), 2);
    EXPECT_EQ(instance->editorSize(), QSize(1024, 730));
    EXPECT_EQ(instance->sampleRate(), 44100.0f);
    EXPECT_FALSE(instance->isActive());
    EXPECT_FALSE(instance->isEmbedded());
    EXPECT_TRUE(instance->hostProjectEnabled());
    EXPECT_EQ(instance->notifiedValue(), 0);
    EXPECT_EQ(instance->plugHostAction(), nullptr);
    EXPECT_FALSE(instance->readOnlyFlag());
    EXPECT_FALSE(instance->accessorFlag());
    EXPECT_FALSE(instance->firstSwitch());
    EXPECT_FALSE(instance->secondSwitch());
    EXPECT_EQ(instance->firstNumber(), 0);
    EXPECT_EQ(instance->secondNumber(), 0);
    EXPECT_TRUE(instance->hostProjectRequest());
    EXPECT_TRUE(instance->hostQuery(0));
    EXPECT_TRUE(instance->reservedQuery());
    instance->release();
}

// Two rates live in one object. The instance's own starts at 44100, and the one seen through
// ZuAudioProcess must not follow it.
TEST(PluginInstance, TheRenderRateStaysTheProcesssOwn)
{
    auto* instance = new ZuPluginInstance(nullptr);
    // The call below goes through this base pointer, which makes it name the process's
    // sampleRate() and not the instance's.
    const ZuAudioProcess* process = instance;
    const double renderRate = process->sampleRate();
    instance->setSampleRate(12345.0f);
    EXPECT_EQ(process->sampleRate(), renderRate);
    instance->release();
}

// With several base classes, a base part can lie at another address than the whole object. The
// expected pointers are therefore cast to the base first and to void* after that; a direct cast to
// void* would give the start of the object for every part.
TEST(PluginInstance, TypeInformationAnswersEveryPart)
{
    auto* instance = new ZuPluginInstance(nullptr);
    EXPECT_EQ(instance->qt_metacast("ZuPluginInstance"), static_cast<void*>(instance));
    EXPECT_EQ(instance->qt_metacast("ZuPluginBaseInstance"),
              static_cast<void*>(static_cast<ZuPluginBaseInstance*>(instance)));
    EXPECT_EQ(instance->qt_metacast("ZuProgressHandler"),
              static_cast<void*>(static_cast<ZuProgressHandler*>(instance)));
    EXPECT_EQ(instance->qt_metacast("IZuPlugHostInfo"),
              static_cast<void*>(static_cast<IZuPlugHostInfo*>(instance)));
    instance->release();
}

TEST(PluginInstance, CountsLiveInstances)
{
    // The counter is shared by the whole process, so the test compares with the count it found and
    // does not assume 0.
    const int before = ZuPluginInstance::instanceCount();
    auto* first = new ZuPluginInstance(nullptr);
    auto* second = new ZuPluginInstance(nullptr);
    EXPECT_EQ(ZuPluginInstance::instanceCount(), before + 2);
    first->release();
    EXPECT_EQ(ZuPluginInstance::instanceCount(), before + 1);
    second->release();
    EXPECT_EQ(ZuPluginInstance::instanceCount(), before);
}

// The audio driver reads the count on another thread while the GUI thread
// makes and deletes instances.
TEST(PluginInstance, TheCountIsReadableFromAnotherThread)
{
    const int before = ZuPluginInstance::instanceCount();
    // Holds -1 until the reader has stored its first count.
    std::atomic<int> seen{-1};
    std::atomic<bool> done{false};
    // The thread refers to locals of this test, so it has to be joined before they go out of
    // scope. The checks in between are EXPECT and not ASSERT for the same reason: an early return
    // would destroy a thread still joinable, which ends the program.
    std::thread reader([&] {
        while (!done.load())
            seen.store(ZuPluginInstance::instanceCount());
    });
    // Waits until the reader has seen the count or the bound runs out, then compares once more, so
    // a timeout gives false. The count stays put while this waits, because this thread is the one
    // that changes it.
    auto waitFor = [&](int count) {
        // Generous bound; the reader stores within microseconds.
        for (int i = 0; i < 30000000 && seen.load() != count; ++i)
            std::this_thread::yield();
        return seen.load() == count;
    };
    auto* first = new ZuPluginInstance(nullptr);
    auto* second = new ZuPluginInstance(nullptr);
    EXPECT_TRUE(waitFor(before + 2));
    first->release();
    EXPECT_TRUE(waitFor(before + 1));
    // Ends the reader's loop; without it join() would wait forever.
    done.store(true);
    reader.join();
    second->release();
}

TEST(PluginInstance, ActivationRunsItsStepsOnceInOrder)
{
    Log log;
    // The mixer is not handed to the instance. Activation finds it by itself, as the "default
    // output" entry shows.
    auto* mixer = new StepMixer(&log);
    auto* instance = new StepInstance(&log);

    instance->deactivate();
    EXPECT_TRUE(log.empty()) << "an inactive instance does nothing";

    instance->activate();
    // The repeated call must add no entry to the log, and the same goes for the second
    // deactivate() below.
    instance->activate();
    EXPECT_TRUE(instance->isActive());
    // The order is part of what is checked: the default output is asked for after the first hook,
    // and the third hook runs before the second.
    EXPECT_EQ(log, (Log{"activation", "default output", "third activation", "second activation"}));

    log.clear();
    instance->deactivate();
    instance->deactivate();
    EXPECT_FALSE(instance->isActive());
    EXPECT_EQ(log, (Log{"deactivation", "second deactivation"}));

    // With the mixer gone, a new activation must leave out the output step and still run its three
    // hooks. It also shows that an instance can be activated again after deactivation.
    mixer->release();
    log.clear();
    instance->activate();
    EXPECT_EQ(log, (Log{"activation", "third activation", "second activation"})) << "no mixer";
    instance->release();
}

TEST(PluginInstance, OnlyANewNotifiedValueRunsTheHook)
{
    Log log;
    auto* instance = new StepInstance(&log);
    // A fresh instance already holds 0, so this is no change. Of the four calls, the first 4 and
    // the -1 run the hook, while the 0 and the repeated 4 leave the log alone.
    instance->setNotifiedValue(0);
    instance->setNotifiedValue(4);
    instance->setNotifiedValue(4);
    instance->setNotifiedValue(-1);
    EXPECT_EQ(instance->notifiedValue(), -1);
    EXPECT_EQ(log, (Log{"notified 4", "notified -1"}));
    instance->release();
}

TEST(PluginInstance, WithoutHostOrTransportTheFallbacksAnswer)
{
    // A transport still alive from another test would answer some of the questions in place of the
    // fallbacks, so the test stops here in that case.
    ASSERT_EQ(ZuTransport::instance(), nullptr);
    auto* instance = new ZuPluginInstance(nullptr);
    for (const Question& q : questions()) {
        SCOPED_TRACE(q.name);
        EXPECT_EQ(q.ask(*instance), q.alone);
    }
    instance->release();
}

TEST(PluginInstance, WithoutHostTheTransportAnswers)
{
    // The instance is not given the transport either; it has to find the live one.
    auto* transport = new ZuTransport;
    transport->setClock(new FixedClock);
    transport->valueById(ZuTransport::TempoId)->setValue(90.0);
    // The position counts in seconds, as the check below bears out: 2 seconds at 90 quarters a
    // minute are 2 * 90 / 60 = 3 quarters. The tempo is set before this call.
    transport->locate(2.0);
    transport->setTimeSignature(3, 8);
    auto* instance = new ZuPluginInstance(nullptr);

    EXPECT_DOUBLE_EQ(instance->quarterPosition(), 3.0);
    EXPECT_EQ(instance->samplePosition(), double(FixedClock::kFrame));
    EXPECT_EQ(text(instance->timeSignature()), "3/8");
    // A transport is enough to report that there is a tempo, although the value itself stays 0
    // without a host side.
    EXPECT_TRUE(instance->hasTempo());
    EXPECT_EQ(instance->tempo(), 0.0) << "the tempo is the host's alone";
    EXPECT_FALSE(instance->isPlaying());
    EXPECT_FALSE(instance->isRecording());

    // Playing and recording are switched on after the instance was made and asked once, so the
    // answers must be read from the transport at the time of the call.
    transport->start();
    transport->setRecording(true);
    EXPECT_TRUE(instance->isPlaying());
    EXPECT_TRUE(instance->isRecording());
    transport->stop();

    instance->release();
    transport->release();
}

TEST(PluginInstance, HostQuestionsGoToTheHostSideUnchanged)
{
    // A transport is alive here too, so the test also shows that the host side comes before it.
    auto* transport = new ZuTransport;
    auto* instance = new ZuPluginInstance(nullptr);
    FakeHostInfo host;
    // The instance keeps using this object on the stack, so the pointer is cleared again before
    // the test ends.
    instance->setPlugHostInfo(&host);
    for (const Question& q : questions()) {
        SCOPED_TRACE(q.name);
        // For a forwarded question the expected text comes from the fake host itself. Asking it
        // leaves an entry in its log, which is why the log is cleared before the instance is
        // asked.
        const std::string expected = q.forwarded ? q.ask(host) : q.alone;
        host.calls.clear();
        EXPECT_EQ(q.ask(*instance), expected);
        // Compares the whole log, so a forwarded question must reach the host exactly once and
        // under its own name, and a channel count must not reach it at all.
        EXPECT_EQ(host.calls, q.forwarded ? Log{q.name} : Log{});
    }
    instance->setPlugHostInfo(nullptr);
    host.calls.clear();
    // This is one of the forwarded questions, so a pointer still in use would leave an entry in
    // the log.
    instance->attachHostProject();
    EXPECT_TRUE(host.calls.empty()) << "a cleared host side hears nothing";
    instance->release();
    transport->release();
}

} // namespace
