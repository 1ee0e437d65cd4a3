// The plug-in module interface, checked against the test modules: every
// slot is called by its number, and the module's log says where it landed.
#include "framework/sdkbase/eventlist.h"
#include "plugins/host/iconnectionpoint.h"
#include "plugins/host/iparameterchanges.h"
#include "plugins/host/iplugcomponent.h"
#include "plugins/host/iplugeditcontroller.h"
#include "plugins/host/iplugfactory3.h"
#include "plugins/host/iplugmidimapping.h"
#include "plugins/host/iplugprocessor.h"
#include "plugins/host/moxmoduleentry.h"
#include "plugins/host/plugevent.h"
#include "plugins/mox/moxclasses.h"
#include "moxtestlog.h"
#include "moxtestmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Tarvik;
using namespace Tarvik::Mox;
// Not the audio graph's bus directions of the same names.
using Tarvik::Mox::kBusDirectionInput;
using Tarvik::Mox::kBusDirectionOutput;
using orvanta::test::ChildEnd;
using orvanta::test::MoxTestLog;
using orvanta::test::MoxTestModule;

namespace {

#if defined(__clang__)
// Clang's function sanitizer stops an indirect call whose pointer type differs from the callee's
// real type. callSlot makes just such calls, member functions reached through a plain pointer with
// a void* first argument, so the check is switched off for it. With other compilers the macro is
// empty.
#define ORVANTA_NO_SANITIZE_FUNCTION __attribute__((no_sanitize("function")))
#else
#define ORVANTA_NO_SANITIZE_FUNCTION
#endif

// Calls an interface object's operation by its slot number (0 is
// queryInterface) straight through its table, so the slot order of the
// headers is checked, not assumed.
template <typename Result, typename... Args>
ORVANTA_NO_SANITIZE_FUNCTION Result callSlot(void* object, int slot, Args... args)
{
    // The object starts with the pointer to its table. An object with several interfaces has a
    // table for each, so the pointer passed in must be the one for the interface under test, as
    // queryOf or create returned it.
    void** table = *static_cast<void***>(object);
    // Args fixes how each argument is passed, so it must match the declared parameters. A
    // reference parameter has to be spelled out, as in call<TUID&>, because deduction from the
    // arguments would pass a copy.
    auto operation = reinterpret_cast<Result (*)(void*, Args...)>(table[slot]);
    // The object goes in as the first argument, where the operation expects its this pointer.
    return operation(object, args...);
}

// For operations that return a tresult the test does not look at. Those with another result type
// go through callSlot directly.
template <typename... Args>
void call(void* object, int slot, Args... args)
{
    // Args is handed on explicitly; deduced anew from the named arguments, the reference types
    // would be lost.
    callSlot<tresult, Args...>(object, slot, args...);
}

struct Slot
{
    // The tables below begin at 3, after the base operations that each interface starts with.
    int slot;
    std::string landsAt; // the first line the call logs
    // Gets the object from expectSlots instead of capturing it, so a row works on whichever object
    // its table is run against.
    std::function<void(void*)> invoke;
};

// A slot the host never calls: no arguments.
Slot reserved(int slot, const std::string& landsAt)
{
    // The number is captured by value because the Slot is used long after this call has returned.
    return {slot, landsAt, [slot](void* object) { call(object, slot); }};
}

// Runs the rows in order on one object, so what a row changes is still there for the next one.
// Only the first line logged by a row is compared; later lines, such as those from a release
// inside the row, are ignored. A failed ASSERT leaves this helper, not the test that called it.
void expectSlots(void* object, const std::vector<Slot>& table, const MoxTestLog& log)
{
    ASSERT_NE(object, nullptr);
    for (const Slot& slot : table) {
        // The rows share the same check lines, so the trace is what tells a reader which slot
        // failed.
        SCOPED_TRACE("slot " + std::to_string(slot.slot) + ", " + slot.landsAt);
        // The mark is taken just before the call, so lines from earlier rows can't satisfy this
        // one.
        const int mark = log.mark();
        slot.invoke(object);
        const QStringList lines = log.since(mark);
        // Must stop here when nothing was logged, since first() needs a non-empty list.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first().toStdString(), slot.landsAt);
    }
}

// Asks an object for an interface and returns null if the object is null or refuses. A non-null
// answer carries a reference of its own, which the caller must release in addition to the one on
// the original pointer.
template <typename Interface>
Interface* queryOf(FUnknown* object)
{
    // Cast straight back to Interface below, which holds because queryInterface stores the pointer
    // for the iid it was asked for.
    void* answer = nullptr;
    if (!object || object->queryInterface(Interface::iid, &answer) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(answer);
}

// One block of stereo audio through the processor's process.
struct StereoBlock
{
    // Long enough for the ramp to reach 1.0 at frame 4, the frame the gain checks read.
    static constexpr int kFrames = 8;
    float inLeft[kFrames];
    float inRight[kFrames];
    float outLeft[kFrames] = {};
    float outRight[kFrames] = {};
    // These point into this very object. A copied StereoBlock would still point at the arrays of
    // the one it was copied from, so a block is used where it was built.
    float* inChannels[2] = {inLeft, inRight};
    float* outChannels[2] = {outLeft, outRight};
    PlugAudioBuffers inputs[1];
    PlugAudioBuffers outputs[1];
    PlugProcessData data;

    StereoBlock()
    {
        for (int f = 0; f < kFrames; ++f) {
            // A ramp on the left, 0, 0.25, 0.5 up to 1.75, and a constant on the right. Swapped
            // channels or shifted frames therefore change the results: frame 4 holds 1.0 and -0.5.
            inLeft[f] = 0.25f * static_cast<float>(f);
            inRight[f] = -0.5f;
        }
        inputs[0].channelCount = 2;
        inputs[0].channelBuffers = inChannels;
        outputs[0].channelCount = 2;
        outputs[0].channelBuffers = outChannels;
        // Events and parameter changes are not set here; a test that needs them puts its own
        // pointers into data before calling process.
        data.frameCount = kFrames;
        // One bus each way suits the gain. The instrument test sets the input count to 0, since
        // that component has no audio input.
        data.inputBusCount = 1;
        data.outputBusCount = 1;
        data.inputs = inputs;
        data.outputs = outputs;
    }
};

// The changes of one block: one parameter, one point.
class OnePointChanges : public IParameterChanges, public IParamValueQueue
{
public:
    // One object plays both roles: it is the list of queues and also the single queue in that
    // list, so queueAt(0) hands out the object itself.
    OnePointChanges(ParamID id, double value) : m_id(id), m_value(value) {}
    // Refuses each request, but still clears the out pointer so that the caller isn't left with a
    // stale one.
    tresult queryInterface(const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is a constant because the object lives on the test's stack. A module may add and
    // release references freely without deleting it.
    std::int32_t addRef() override { return 1; }
    std::int32_t release() override { return 1; }
    std::int32_t queueCount() override { return 1; }
    // The index is checked, so a reader that runs past queueCount gets null and not the same queue
    // again.
    IParamValueQueue* queueAt(std::int32_t index) override { return index == 0 ? this : nullptr; }
    // The changes are read-only for the module: no queue can be added here, and addPoint below
    // refuses as well.
    IParamValueQueue* addQueue(const ParamID&, std::int32_t&) override { return nullptr; }
    ParamID parameterId() override { return m_id; }
    std::int32_t pointCount() override { return 1; }
    // Leaves offset and value untouched for an index other than 0.
    tresult pointAt(std::int32_t index, std::int32_t& offset, double& value) override
    {
        if (index != 0)
            return kResultFalse;
        // The first frame of the block, so the value holds for the whole block.
        offset = 0;
        value = m_value;
        return kResultOk;
    }
    tresult addPoint(std::int32_t, double, std::int32_t&) override { return kResultFalse; }

private:
    ParamID m_id;
    // Passed on as given, without a range check; the gain test uses 2.0.
    double m_value;
};

} // namespace

// Takes one gain module through its whole life by slot number: factory, component, processor,
// controller, MIDI mapping, connection ports, then termination. The expected lines include the
// arguments as the module saw them, so an argument that arrives wrong fails the row just as a
// wrong slot does.
TEST(MoxSlots, EveryCallOfTheGainLandsInItsSlot)
{
    // Declared before the module so that it is destroyed after it.
    MoxTestLog log;
    MoxTestModule module(QStringLiteral("gain"));
    ASSERT_TRUE(module.isLoaded()) << module.error().toStdString();
    ASSERT_TRUE(module.initDll());
    IPlugFactory* factory = module.factory();
    auto* factory3 = queryOf<IPlugFactory3>(factory);
    PlugFactoryInfo factoryInfo;
    PlugClassInfo classInfo;
    PlugClassInfo2 classInfo2;
    // The rows for factoryInfo, classInfo and classInfo2 also fill the structures checked
    // afterwards, which shows that the pointer arguments arrived, not just that the right slot was
    // hit.
    expectSlots(factory3,
                {{3, "factory.factoryInfo", [&](void* o) { call<PlugFactoryInfo*>(o, 3, &factoryInfo); }},
                 {4, "factory.classCount", [](void* o) { callSlot<std::int32_t>(o, 4); }},
                 {5, "factory.classInfo 0", [&](void* o) { call<std::int32_t, PlugClassInfo*>(o, 5, 0, &classInfo); }},
                 {6, "factory.createInstance",
                  [](void* o) {
                      void* object = nullptr;
                      call<const TUID&, const TUID&, void**>(o, 6, MoxClasses::kGainComponent, IPlugComponent::iid,
                                                             &object);
                      // The instance belongs to this row and is given back at once. What the
                      // release logs comes after the createInstance line, so it doesn't disturb
                      // the comparison.
                      static_cast<FUnknown*>(object)->release();
                  }},
                 {7, "factory.classInfo2 0",
                  [&](void* o) { call<std::int32_t, PlugClassInfo2*>(o, 7, 0, &classInfo2); }},
                 reserved(8, "factory.reserved1"),
                 {9, "factory.setHost none", [](void* o) { call<FUnknown*>(o, 9, nullptr); }}},
                log);
    EXPECT_STREQ(factoryInfo.vendor, MoxClasses::kVendor);
    EXPECT_STREQ(classInfo.name, MoxClasses::kGainName);
    EXPECT_EQ(classInfo.classId, MoxClasses::kGainComponent);
    EXPECT_STREQ(classInfo2.subCategories, MoxClasses::kGainSubCategories);
    EXPECT_STREQ(classInfo2.version, MoxClasses::kGainVersion);

    auto* component = module.create<IPlugComponent>(factory, MoxClasses::kGainComponent);
    TUID controllerId;
    PlugBusInfo busInfo;
    // Slot 4 is missing on purpose: it is terminate, which would end the component before the
    // processor had been used. It is called near the end of the test.
    expectSlots(component,
                {{3, "component.initialize none", [](void* o) { call<FUnknown*>(o, 3, nullptr); }},
                 {5, "component.controllerClassId", [&](void* o) { call<TUID&>(o, 5, controllerId); }},
                 reserved(6, "component.reserved1"),
                 {7, "component.busCount 0 1", [](void* o) { callSlot<std::int32_t, std::int32_t, std::int32_t>(o, 7, 0, 1); }},
                 {8, "component.busInfo 0 1 0",
                  [&](void* o) { call<std::int32_t, std::int32_t, std::int32_t, PlugBusInfo*>(o, 8, 0, 1, 0, &busInfo); }},
                 reserved(9, "component.reserved2"), reserved(10, "component.reserved3"),
                 {11, "component.setActive 1", [](void* o) { call<bool>(o, 11, true); }},
                 reserved(12, "component.reserved4"), reserved(13, "component.reserved5")},
                log);
    EXPECT_EQ(controllerId, MoxClasses::kGainController);
    EXPECT_EQ(busInfo.channelCount, 2);
    EXPECT_EQ(std::u16string(busInfo.name), u"Main");

    auto* processor = queryOf<IPlugProcessor>(component);
    PlugProcessSetup setup;
    // These two appear as 256 and 48000 in the expected prepareProcessing line. The two zeros
    // before them belong to fields the test leaves alone.
    setup.maxBlockSize = 256;
    setup.sampleRate = 48000.0;
    StereoBlock block;
    // The order matters beyond the numbering: the component was made active above, and here the
    // setup and the start of processing come before process.
    expectSlots(processor,
                {reserved(3, "processor.reserved1"), reserved(4, "processor.reserved2"),
                 reserved(5, "processor.reserved3"), reserved(6, "processor.reserved4"),
                 {7, "processor.prepareProcessing 0 0 256 48000",
                  [&](void* o) { call<PlugProcessSetup*>(o, 7, &setup); }},
                 {8, "processor.setProcessingActive 1", [](void* o) { call<bool>(o, 8, true); }},
                 {9, "processor.process 8 1 1 gain=0.5 notes=0", [&](void* o) { call<PlugProcessData*>(o, 9, &block.data); }},
                 reserved(10, "processor.reserved5")},
                log);
    // No parameter changes are passed, so the gain is still 0.5: the left input at frame 4 is 0.25
    // * 4 = 1.0 and gives 0.5, the right input is -0.5 and gives -0.25.
    EXPECT_FLOAT_EQ(block.outLeft[4], 0.5f);
    EXPECT_FLOAT_EQ(block.outRight[4], -0.25f);

    auto* controller = module.create<IPlugEditController>(factory, MoxClasses::kGainController);
    std::vector<Slot> controllerSlots = {{3, "controller.initialize none", [](void* o) { call<FUnknown*>(o, 3, nullptr); }}};
    // Fills slots 5 to 16: i = 1 gives slot 5 with reserved1, i = 12 gives slot 16 with
    // reserved12. Slot 4 is terminate and waits until the end, and createView follows at 17.
    for (int i = 1; i <= 12; ++i)
        controllerSlots.push_back(reserved(4 + i, "controller.reserved" + std::to_string(i)));
    controllerSlots.push_back({17, "controller.createView editor", [](void* o) {
                                   IPlugView* view = callSlot<IPlugView*>(o, 17, "editor");
                                   EXPECT_NE(view, nullptr); // the gain's editor
                                   // createView hands over a reference, so the view is released
                                   // inside its own row.
                                   if (view)
                                       view->release();
                               }});
    expectSlots(controller, controllerSlots, log);

    auto* mapping = queryOf<IPlugMidiMapping>(controller);
    // Starts as the no-parameter value, so the comparison after the call shows that the module
    // wrote through the reference.
    ParamID parameter = kNoParamId;
    expectSlots(mapping,
                {{3, "mapping.parameterForController 0 0 7",
                  [&](void* o) {
                      // The extra parentheses keep the commas of the template arguments from being
                      // read as separators between macro arguments.
                      EXPECT_EQ((callSlot<tresult, std::int32_t, std::int16_t, std::int16_t, ParamID&>(o, 3, 0, 0, 7, parameter)),
                                kResultOk);
                  }}},
                log);
    EXPECT_EQ(parameter, MoxClasses::kGainParameter);

    // The component and the controller each have a connection point, told apart in the log by
    // their prefix. The pair type is written out because the two pointers have different types and
    // must both become FUnknown*.
    for (auto [owner, name] : {std::pair<FUnknown*, const char*>{component, "componentport"},
                               std::pair<FUnknown*, const char*>{controller, "controllerport"}}) {
        auto* port = queryOf<IConnectionPoint>(owner);
        // A std::string, so that + joins the operation's name to it; two character pointers can't
        // be added.
        const std::string prefix = name;
        expectSlots(port,
                    {{3, prefix + ".connect", [](void* o) { call<IConnectionPoint*>(o, 3, nullptr); }},
                     {4, prefix + ".disconnect", [](void* o) { call<IConnectionPoint*>(o, 4, nullptr); }},
                     {5, prefix + ".notify null", [](void* o) { call<IMessage*>(o, 5, nullptr); }}},
                    log);
        port->release();
    }

    // The terminations come last; the base slots of both halves.
    expectSlots(controller, {{4, "controller.terminate", [](void* o) { call(o, 4); }}}, log);
    expectSlots(component, {{4, "component.terminate", [](void* o) { call(o, 4); }}}, log);
    // Each pointer from create or queryOf holds its own reference, so the interfaces obtained by
    // query are released as well as the objects they came from.
    mapping->release();
    controller->release();
    processor->release();
    component->release();
    factory3->release();
    factory->release();
    // These lines appear when a count reaches zero; a reference left over above would keep the
    // factory or the controller alive.
    EXPECT_TRUE(log.contains(QStringLiteral("factory.deleted")));
    EXPECT_TRUE(log.contains(QStringLiteral("component.deleted")));
    EXPECT_TRUE(log.contains(QStringLiteral("controller.deleted")));
}

// The view is reached through the instrument's controller. Its rows share one rectangle, so they
// depend on their order.
TEST(MoxSlots, EveryCallOfTheInstrumentsEditorLandsInItsSlot)
{
    MoxTestLog log;
    MoxTestModule module(QStringLiteral("instrument"));
    ASSERT_TRUE(module.isLoaded()) << module.error().toStdString();
    IPlugFactory* factory = module.factory();
    auto* controller = module.create<IPlugEditController>(factory, MoxClasses::kInstrumentController);
    ASSERT_NE(controller, nullptr);
    IPlugView* view = controller->createView("editor");
    // Filled by getRect in slot 9 and then passed to setRect in slot 10, whose expected 0 0 400
    // 300 is therefore the size the view itself reported. constrainSize gets the same rectangle
    // last.
    ViewRect rect;
    expectSlots(view,
                {{3, "view.supportsPlatformType HWND", [](void* o) { call<FIDString>(o, 3, "HWND"); }},
                 // No parent window: the view makes no X call.
                 {4, "view.attached HWND 0", [](void* o) { call<void*, FIDString>(o, 4, nullptr, "HWND"); }},
                 {5, "view.removed", [](void* o) { call(o, 5); }},
                 {6, "view.wheel 1", [](void* o) { call<float>(o, 6, 1.0f); }},
                 {7, "view.keyDown 97 65 2", [](void* o) { call<char16_t, std::int16_t, std::int16_t>(o, 7, u'a', 65, 2); }},
                 {8, "view.keyUp 97 65 2", [](void* o) { call<char16_t, std::int16_t, std::int16_t>(o, 8, u'a', 65, 2); }},
                 {9, "view.getRect", [&](void* o) { call<ViewRect*>(o, 9, &rect); }},
                 {10, "view.setRect 0 0 400 300", [&](void* o) { call<ViewRect*>(o, 10, &rect); }},
                 {11, "view.focusChanged 1", [](void* o) { call<bool>(o, 11, true); }},
                 {12, "view.setHostFrame null", [](void* o) { call<IPlugFrame*>(o, 12, nullptr); }},
                 {13, "view.sizeChangeAllowed", [](void* o) { call(o, 13); }},
                 {14, "view.constrainSize", [&](void* o) { call<ViewRect*>(o, 14, &rect); }}},
                log);
    // Read after constrainSize has had the rectangle, so this also shows that the editor's own
    // size comes through it unchanged.
    EXPECT_EQ(rect.right - rect.left, MoxClasses::kEditorWidth);
    EXPECT_EQ(rect.bottom - rect.top, MoxClasses::kEditorHeight);
    // The reference from createView is the view's last one, so this release must log the deletion
    // checked next.
    view->release();
    EXPECT_TRUE(log.contains(QStringLiteral("view.deleted")));
    controller->release();
    factory->release();
}

// Calls the modules through the ordinary interfaces rather than by slot number. The instrument
// part checks counting across blocks, the gain part the way from a MIDI controller to a parameter
// to the sound.
TEST(MoxModules, TheInstrumentCountsNotesAndTheGainFollowsItsController)
{
    MoxTestLog log;
    {
        // Kept in an inner scope so that this module object is gone before the gain's is created.
        MoxTestModule module(QStringLiteral("instrument"));
        IPlugFactory* factory = module.factory();
        PlugClassInfo2 info;
        auto* factory2 = queryOf<IPlugFactory2>(factory);
        ASSERT_NE(factory2, nullptr);
        ASSERT_EQ(factory2->classInfo2(0, &info), kResultOk);
        EXPECT_STREQ(info.subCategories, "Fx|Instrument|Synth");
        factory2->release();
        auto* component = module.create<IPlugComponent>(factory, MoxClasses::kInstrumentComponent);
        EXPECT_EQ(component->busCount(kMediaTypeAudio, kBusDirectionInput), 0);
        auto* processor = queryOf<IPlugProcessor>(component);
        EventList events(4);
        PlugEvent note;
        note.type = PlugEvent::kNoteOn;
        // toEvent yields a separate Event, so changing note.type later doesn't touch it; the
        // note-off has to be converted again.
        Event stored = note.toEvent();
        events.addEvent(stored);
        events.addEvent(stored);
        note.type = PlugEvent::kNoteOff;
        stored = note.toEvent();
        events.addEvent(stored);
        StereoBlock block;
        // Matches the bus count of 0 the component reported above.
        block.data.inputBusCount = 0;
        block.data.inputEvents = &events;
        ASSERT_EQ(processor->process(&block.data), kResultOk);
        // The same block with the same event list a second time, to show that the count carries
        // over from block to block.
        ASSERT_EQ(processor->process(&block.data), kResultOk);
        // The list holds two note-ons and one note-off. Two blocks make 2 * 2 = 4 notes; had the
        // note-offs been counted, it would be 6.
        EXPECT_TRUE(log.contains(QStringLiteral("processor.process 8 0 1 gain=0.5 notes=4")));
        // The left input holds 0.75 at frame 3, so input copied to the output, even at a gain of
        // 0.5, would show here.
        EXPECT_EQ(block.outLeft[3], 0.0f);
        processor->release();
        component->release();
        factory->release();
    }
    MoxTestModule module(QStringLiteral("gain"));
    IPlugFactory* factory = module.factory();
    auto* controller = module.create<IPlugEditController>(factory, MoxClasses::kGainController);
    auto* mapping = queryOf<IPlugMidiMapping>(controller);
    ParamID id = kNoParamId;
    // Number 8 is refused, and so is 7 when the first argument is 1. The check on id then shows
    // that a refusal leaves the caller's value alone.
    EXPECT_EQ(mapping->parameterForController(0, 3, 8, id), kResultFalse);
    EXPECT_EQ(mapping->parameterForController(1, 3, 7, id), kResultFalse);
    EXPECT_EQ(id, kNoParamId);
    EXPECT_EQ(mapping->parameterForController(0, 3, 7, id), kResultOk);
    EXPECT_EQ(id, MoxClasses::kGainParameter);
    auto* component = module.create<IPlugComponent>(factory, MoxClasses::kGainComponent);
    auto* processor = queryOf<IPlugProcessor>(component);
    // The id comes from the mapping, not from a constant, so the value reaches the processor under
    // the parameter the controller named.
    OnePointChanges changes(id, 2.0);
    StereoBlock block;
    block.data.inputParameterChanges = &changes;
    ASSERT_EQ(processor->process(&block.data), kResultOk);
    // With the gain at 2.0, left frame 4 gives 1.0 * 2 = 2.0 and right frame 0 gives -0.5 * 2 =
    // -1.0. Frame 0 shows that a point at offset 0 already counts for the first frame.
    EXPECT_FLOAT_EQ(block.outLeft[4], 2.0f);
    EXPECT_FLOAT_EQ(block.outRight[0], -1.0f);
    processor->release();
    component->release();
    mapping->release();
    controller->release();
    factory->release();
}

// Makes sure each test module misbehaves in precisely the way its name promises, so that tests
// relying on it fail for the intended reason. Each case loads its own module and gets a fresh log.
TEST(MoxModules, EachMisbehavingModuleHasItsOneFault)
{
    struct Case
    {
        // Both the name the module is loaded by and the label in the failure trace.
        const char* name;
        // Returns nothing, as a function using ASSERT must. A failed ASSERT ends that check, and
        // the loop goes on with the next case.
        std::function<void(const MoxTestModule&, const MoxTestLog&)> check;
    };
    // The modules here offer their component under the gain's class id. The caller owns the result
    // and releases it.
    const auto componentOf = [](const MoxTestModule& module, IPlugFactory* factory) {
        return module.create<IPlugComponent>(factory, MoxClasses::kGainComponent);
    };
    const Case cases[] = {
        {"noinitdll",
         [](const MoxTestModule& module, const MoxTestLog&) {
             EXPECT_EQ(module.symbol(kInitDllName), nullptr);
             IPlugFactory* factory = module.factory();
             ASSERT_NE(factory, nullptr);
             factory->release();
         }},
        {"initdllfalse",
         [](const MoxTestModule& module, const MoxTestLog&) {
             // Shows first that the symbol exists, so the false below is the function's answer and
             // not a missing export.
             ASSERT_NE(module.symbol(kInitDllName), nullptr);
             EXPECT_FALSE(module.initDll());
         }},
        {"nofactory",
         [](const MoxTestModule& module, const MoxTestLog& log) {
             EXPECT_TRUE(module.initDll());
             EXPECT_EQ(module.factory(), nullptr);
             // The log line proves that the entry point was called and itself returned null.
             EXPECT_TRUE(log.contains(QStringLiteral("module.GetPluginFactory")));
         }},
        {"noclass",
         [](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             PlugClassInfo info;
             EXPECT_EQ(factory->classCount(), 0);
             EXPECT_NE(factory->classInfo(0, &info), kResultOk);
             factory->release();
         }},
        {"sethostfalse",
         [](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* factory3 = queryOf<IPlugFactory3>(factory);
             // Exactly kResultFalse, a mild refusal; the next case returns a different failure
             // code, so a host can be tested against both.
             EXPECT_EQ(factory3->setHost(nullptr), kResultFalse);
             factory3->release();
             factory->release();
         }},
        {"sethostfails",
         [](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* factory3 = queryOf<IPlugFactory3>(factory);
             const tresult result = factory3->setHost(nullptr);
             EXPECT_NE(result, kResultOk);
             EXPECT_NE(result, kResultFalse);
             factory3->release();
             factory->release();
         }},
        {"owncontroller",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             TUID id{};
             // The component names no separate controller class, because the same object answers
             // for the controller interface.
             EXPECT_NE(component->controllerClassId(id), kResultOk);
             auto* controller = queryOf<IPlugEditController>(component);
             ASSERT_NE(controller, nullptr);
             // Two interface pointers of one object may differ in address, so they can't be
             // compared directly. Asking both for FUnknown gives the object's identity, which must
             // be the same pointer.
             FUnknown* controllerIdentity = queryOf<FUnknown>(controller);
             FUnknown* componentIdentity = queryOf<FUnknown>(component);
             EXPECT_EQ(controllerIdentity, componentIdentity);
             controllerIdentity->release();
             componentIdentity->release();
             controller->release();
             component->release();
             factory->release();
         }},
        {"nocontroller",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             // Starts as a real controller id, so the comparison with TUID{} shows that the call
             // succeeded and overwrote it.
             TUID id = MoxClasses::kGainController;
             EXPECT_EQ(component->controllerClassId(id), kResultOk);
             EXPECT_EQ(id, TUID{});
             EXPECT_EQ(queryOf<IPlugEditController>(component), nullptr);
             component->release();
             factory->release();
         }},
        {"processfalse",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             auto* processor = queryOf<IPlugProcessor>(component);
             StereoBlock block;
             EXPECT_EQ(processor->process(&block.data), kResultFalse);
             processor->release();
             component->release();
             factory->release();
         }},
        {"crashincreate",
         [&](const MoxTestModule& module, const MoxTestLog& log) {
             IPlugFactory* factory = module.factory();
             // The creation has to run in a child process, as the crash would otherwise take the
             // whole test run with it.
             const ChildEnd end = orvanta::test::runInChild([&] { componentOf(module, factory); });
             EXPECT_EQ(end, ChildEnd::Died);
             // The child got as far as createInstance before it died, so the death isn't from
             // something earlier.
             EXPECT_TRUE(log.contains(QStringLiteral("factory.createInstance")));
             factory->release();
         }},
        {"hangincreate",
         [&](const MoxTestModule& module, const MoxTestLog& log) {
             IPlugFactory* factory = module.factory();
             // The second function tells whether the log already shows createInstance, which ties
             // the hang to that call. Nothing is released for the component, as the parent never
             // receives one.
             const ChildEnd end = orvanta::test::runInChild(
                 [&] { componentOf(module, factory); },
                 [&] { return log.contains(QStringLiteral("factory.createInstance")); });
             EXPECT_EQ(end, ChildEnd::Hung);
             factory->release();
         }},
        {"negativebuses",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             EXPECT_LT(component->busCount(kMediaTypeAudio, kBusDirectionInput), 0);
             EXPECT_LT(component->busCount(kMediaTypeAudio, kBusDirectionOutput), 0);
             component->release();
             factory->release();
         }},
        {"hugebuses",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             PlugBusInfo info;
             EXPECT_EQ(component->busCount(kMediaTypeAudio, kBusDirectionOutput), MoxClasses::kHugeCount);
             // Index 1000 is accepted because it lies below the huge count the module claims, and
             // the bus then reports an equally huge channel count.
             ASSERT_EQ(component->busInfo(kMediaTypeAudio, kBusDirectionOutput, 1000, &info), kResultOk);
             EXPECT_EQ(info.channelCount, MoxClasses::kHugeCount);
             component->release();
             factory->release();
         }},
        {"unterminated",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             PlugFactoryInfo factoryInfo;
             PlugClassInfo info;
             PlugClassInfo2 info2;
             auto* factory2 = queryOf<IPlugFactory2>(factory);
             ASSERT_EQ(factory->factoryInfo(&factoryInfo), kResultOk);
             ASSERT_EQ(factory->classInfo(0, &info), kResultOk);
             ASSERT_EQ(factory2->classInfo2(0, &info2), kResultOk);
             // True when the field has no zero byte in its full size. The search is bounded by
             // that size because a string function would read past the end of such a field.
             const auto filled = [](const char* text, std::size_t size) {
                 return std::memchr(text, 0, size) == nullptr;
             };
             EXPECT_TRUE(filled(factoryInfo.vendor, sizeof factoryInfo.vendor));
             EXPECT_TRUE(filled(info.category, sizeof info.category));
             EXPECT_TRUE(filled(info.name, sizeof info.name));
             // The sizes are taken with sizeof on the arrays themselves, before they turn into
             // pointers. Only the first entry names the pair type; the others take it over.
             for (const auto& [text, size] : {std::pair<const char*, std::size_t>{info2.subCategories, sizeof info2.subCategories},
                                              {info2.vendor, sizeof info2.vendor},
                                              {info2.version, sizeof info2.version}})
                 EXPECT_TRUE(filled(text, size));
             auto* component = componentOf(module, factory);
             PlugBusInfo bus;
             ASSERT_EQ(component->busInfo(kMediaTypeAudio, kBusDirectionOutput, 0, &bus), kResultOk);
             // The same test for 16-bit characters: the length is counted in characters, so it is
             // kNameSize and not sizeof.
             EXPECT_EQ(std::char_traits<char16_t>::find(bus.name, PlugBusInfo::kNameSize, 0), nullptr);
             component->release();
             factory2->release();
             factory->release();
         }},
        {"changingbusinfo",
         [&](const MoxTestModule& module, const MoxTestLog&) {
             IPlugFactory* factory = module.factory();
             auto* component = componentOf(module, factory);
             PlugBusInfo first;
             PlugBusInfo second;
             // The same bus is asked for twice with nothing in between, and the channel counts
             // still differ. Code that needs one consistent answer has to ask once and keep it.
             ASSERT_EQ(component->busInfo(kMediaTypeAudio, kBusDirectionOutput, 0, &first), kResultOk);
             ASSERT_EQ(component->busInfo(kMediaTypeAudio, kBusDirectionOutput, 0, &second), kResultOk);
             EXPECT_NE(first.channelCount, second.channelCount);
             component->release();
             factory->release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoxTestLog log;
        MoxTestModule module(QLatin1String(c.name));
        // Leaves the test itself, so the cases after a module that fails to load are not run.
        ASSERT_TRUE(module.isLoaded()) << module.error().toStdString();
        c.check(module, log);
    }
}

// Pins down ownership: each call of factory() returns the same object with one more reference, and
// each caller must release its own.
TEST(MoxModules, TheFactoryComesWithAReferenceEachTime)
{
    MoxTestLog log;
    MoxTestModule module(QStringLiteral("gain"));
    IPlugFactory* first = module.factory();
    IPlugFactory* second = module.factory();
    EXPECT_EQ(first, second);
    // release returns the count that remains: 1 while second still holds the factory, then 0, and
    // only at 0 is the deletion logged.
    EXPECT_EQ(first->release(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("factory.deleted")));
    EXPECT_EQ(second->release(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("factory.deleted")));
}
