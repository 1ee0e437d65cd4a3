// SDK ids, objects, lock, event list and plug-in view base.
#include "framework/sdkbase/cpluginview.h"
#include "framework/sdkbase/eventlist.h"
#include "framework/sdkbase/flock.h"
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/fuid.h"
#include "framework/sdkbase/fuids.h"
#include "framework/sdkbase/interfaceids.h"
#include "framework/sdkbase/iupdatehandler.h"
#include "framework/sdkbase/iupdatemanager.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using namespace Tarvik;

namespace {

// Widens the bytes of an id to ints, in memory order, so a failed comparison prints them as plain
// numbers and the expected bytes can be written as simple lists.
std::vector<int> bytesOf(const TUID& id)
{
    return std::vector<int>(id.bytes, id.bytes + sizeof id.bytes);
}

// Records what a dying object saw of its own count.
class WatchedObject : public FObject
{
public:
    // The destructor writes through this pointer, so the int has to outlive the last release().
    // The tests keep it in a local declared before the object is created.
    explicit WatchedObject(std::int32_t* countAtDeath) : m_countAtDeath(countAtDeath) {}
    // The FObject part is destroyed only after this body, so its count can still be read here. The
    // tests compare the stored value with kDeadCount, which means release() must have set that
    // mark before destruction begins.
    ~WatchedObject() override { *m_countAtDeath = referenceCount(); }
    FIDString className() const override { return "WatchedObject"; }
    // Appends each message as it arrives, so a test can check the order of delivery as well as the
    // values.
    void changeDelivered(std::int32_t message) override { delivered.push_back(message); }

    std::vector<std::int32_t> delivered;

private:
    std::int32_t* m_countAtDeath;
};

} // namespace

// Pins how ids lie in memory: the first three GUID fields are stored lowest byte first, the last
// eight bytes as written. For IDependent, F52B7AAE becomes AE 7A 2B F5, DE72 becomes 72 DE, 416D
// becomes 6D 41, and 8A F1 and the rest stay in order. Plug-ins and hosts compare these raw bytes,
// so a change of order would make queries fail.
TEST(InterfaceIds, MemoryLayout)
{
    struct Case
    {
        const char* name;
        TUID id;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"FUnknown (00000000-0000-0000-C000-000000000046)", FUnknown::iid,
         {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
        {"IDependent (F52B7AAE-DE72-416D-8AF1-8ACE9DD7BD5E)", IDependent::iid,
         {0xAE, 0x7A, 0x2B, 0xF5, 0x72, 0xDE, 0x6D, 0x41, 0x8A, 0xF1, 0x8A, 0xCE, 0x9D, 0xD7,
          0xBD, 0x5E}},
        {"IUpdateHandler (F5246D56-8654-4D60-B026-AFB57B697B37)", IUpdateHandler::iid,
         {0x56, 0x6D, 0x24, 0xF5, 0x54, 0x86, 0x60, 0x4D, 0xB0, 0x26, 0xAF, 0xB5, 0x7B, 0x69,
          0x7B, 0x37}},
        {"IUpdateManager (030B780C-D6E6-418D-8CE0-0BC209C834D4)", IUpdateManager::iid,
         {0x0C, 0x78, 0x0B, 0x03, 0xE6, 0xD6, 0x8D, 0x41, 0x8C, 0xE0, 0x0B, 0xC2, 0x09, 0xC8,
          0x34, 0xD4}},
        {"IEventList (3A2C4214-3463-49FE-B2C4-F397B9695A44)", Mox::IEventList::iid,
         {0x14, 0x42, 0x2C, 0x3A, 0x63, 0x34, 0xFE, 0x49, 0xB2, 0xC4, 0xF3, 0x97, 0xB9, 0x69,
          0x5A, 0x44}},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure in this round. EXPECT_EQ does not stop the loop, so
        // one wrong id doesn't hide the next.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.id), c.bytes);
    }
}

// Builds the same id in two spellings and expects identical bytes. The table side comes from Iid,
// the other side splits the GUID text into one 32-bit field, two 16-bit fields and eight single
// bytes, so a slip in either spelling shows up as a difference.
TEST(InterfaceIds, TheWordsMakerAndTheGuidMakerAgree)
{
    struct Case
    {
        const char* name;
        TUID fromWords;
        TUID fromGuid;
    };
    const Case cases[] = {
        {"FUnknown", Iid::FUnknown, makeTuid(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)},
        {"IDependent", Iid::IDependent, makeTuid(0xF52B7AAE, 0xDE72, 0x416D, 0x8A, 0xF1, 0x8A, 0xCE, 0x9D, 0xD7, 0xBD, 0x5E)},
        {"IUpdateHandler", Iid::IUpdateHandler,
         makeTuid(0xF5246D56, 0x8654, 0x4D60, 0xB0, 0x26, 0xAF, 0xB5, 0x7B, 0x69, 0x7B, 0x37)},
        {"IUpdateManager", Iid::IUpdateManager,
         makeTuid(0x030B780C, 0xD6E6, 0x418D, 0x8C, 0xE0, 0x0B, 0xC2, 0x09, 0xC8, 0x34, 0xD4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.fromWords), bytesOf(c.fromGuid));
    }
    // The words' byte order: l1 and both halves of l2 little-endian, l3 and
    // l4 as written.
    EXPECT_EQ(bytesOf(Iid::IHostServices), (std::vector<int>{0x83, 0x96, 0xC8, 0xEE, 0xDB, 0x80, 0x36, 0x43, 0x91, 0x77,
                                                             0x27, 0x3E, 0x13, 0x8A, 0x76, 0x3B}));
}

// Guards against an id pasted twice or changed only in part. Only ids listed in this array are
// checked, so a new id has to be added here by hand.
TEST(InterfaceIds, EveryIdOfTheTableIsItsOwn)
{
    const TUID table[] = {
        Iid::FUnknown,
        Iid::IDependent,
        Iid::IUpdateHandler,
        Iid::IUpdateManager,
        Iid::IPluginBase,
        Iid::IPlugView,
        Iid::IPlugFrame,
        Iid::IActionHandler,
        Iid::IDeviceDependent,
        Iid::IProjectEditHook,
        Iid::IProjectNotification,
        Iid::IProjectStorageNotification,
        Iid::IPlugController,
        Iid::IViewBuilder,
        Iid::IAudioStream,
        Iid::IAudioStreamAccessor,
        Iid::IZuDevice,
        Iid::IZuHostAudioEvent,
        Iid::IZuMox3HostTrack,
        Iid::IZuMox3HostTransportDevice,
        Iid::Video::IVideoCallback,
        Iid::IHostServices,
        Iid::IHostAttributeList,
        Iid::IHostApplicationInfo,
        Iid::IHostLocale,
        Iid::IHostWindowService,
        Iid::IHostProjectManager,
        Iid::IHostDeviceManager,
        Iid::IHostTransportState,
        Iid::IHostTransport,
        Iid::IHostCommands,
        Iid::IHostTermination,
        Iid::IHostObjectTree,
        Iid::IHostPath,
        Iid::IHostProjectLoader,
        Iid::IHostAudioStreamService,
        Iid::IHostProject,
        Iid::IHostObject,
        Iid::IHostAudioTrackSetup,
        Iid::IHostTrackSwitch,
        Iid::IHostTrack,
        Iid::IHostFolder,
        Iid::IHostChoiceList,
        Iid::IHostChannel,
        Iid::IHostValue,
        Iid::IHostLink,
        Iid::IHostInstrument,
        Iid::IHostSpeakerArrangement,
        Iid::IHostBusArrangement,
        Iid::IHostMixerChannel,
        Iid::IHostControlRoomChannel,
        Iid::IHostTalkback,
        Iid::IHostAudioEvent,
        Iid::IHostEventObject,
        Iid::IHostNewMidiPart,
        Iid::IHostPartNaming,
        Iid::IHostNewNote,
        Iid::IHostNote,
        Iid::IHostMediaPool,
        Iid::IHostAudioFileImporter,
        Iid::IHostMediaPoolClip,
        Iid::IHostProjectEdit,
        Iid::IHostVideo,
        Iid::IHostVideoCallbackRegistration,
        Iid::Mox::IHostApplication,
        Iid::Mox::IMessage,
        Iid::Mox::IAttributeList,
        Iid::Mox::IConnectionPoint,
        Iid::Mox::IEventList,
        Iid::Mox::IParameterChanges,
        Iid::Mox::IParamValueQueue,
        Iid::Mox::IPlugComponent,
        Iid::Mox::IPlugEditController,
        Iid::Mox::IPlugProcessor,
        Iid::Mox::IFurtherComponent,
        Iid::Mox::IBusSetup,
        Iid::Mox::IBusActivation,
        Iid::Mox::IPlugMidiMapping,
        Iid::IPlugFactory,
        Iid::IPlugFactory2,
        Iid::IPlugFactory3,
    };
    // Taken from the array itself, so adding a row needs no second edit.
    const int count = static_cast<int>(sizeof table / sizeof table[0]);
    for (int i = 0; i < count; ++i) {
        // Starting after i compares each pair once and never an id with itself.
        for (int j = i + 1; j < count; ++j) {
            // The halves are checked one by one, which is stricter than comparing whole ids: two
            // ids that share just their first or just their last eight bytes already fail.
            EXPECT_NE(table[i].low(), table[j].low()) << i << " " << j;
            EXPECT_NE(table[i].high(), table[j].high()) << i << " " << j;
        }
    }
}

// Changes one bit in each half in turn. A comparison that looked at only one half would pass one
// of these checks and fail the other.
TEST(InterfaceIds, CompareByBothHalves)
{
    TUID id = IDependent::iid;
    EXPECT_EQ(id, IDependent::iid);
    // Flips the lowest bit of the last byte, 0x5E to 0x5F, and leaves the first eight bytes equal.
    id.bytes[15] ^= 1; // second half differs
    EXPECT_NE(id, IDependent::iid);
    // Restored first, so that the next change is the only difference: byte 0 goes from 0xAE to
    // 0xAF while the second half matches again.
    id = IDependent::iid;
    id.bytes[0] ^= 1; // first half differs
    EXPECT_NE(id, IDependent::iid);

    // The process's own object id is made once and is no fixed id.
    EXPECT_EQ(&FObject::iid(), &FObject::iid());
    // An id made at run time must not come out as all zeros, since that is the pattern isValid()
    // rejects.
    EXPECT_TRUE(FUID(FObject::iid()).isValid());
    EXPECT_NE(FObject::iid(), FUnknown::iid);
}

// An id counts as valid once any of its bytes is non-zero. The default object, a null pointer and
// sixteen zero bytes all give an invalid id, while a single 1 in the last byte is enough to make
// it valid.
TEST(Fuid, Validity)
{
    EXPECT_FALSE(FUID().isValid());
    // The cast gives nullptr the byte pointer type, so the constructor that reads raw bytes is the
    // one called, and it has to accept null.
    EXPECT_FALSE(FUID(static_cast<const std::uint8_t*>(nullptr)).isValid());
    std::uint8_t bytes[16] = {};
    EXPECT_FALSE(FUID(bytes).isValid());
    bytes[15] = 1;
    const FUID last(bytes);
    EXPECT_TRUE(last.isValid());
    EXPECT_EQ(bytesOf(last.toTUID()).back(), 1);
    EXPECT_EQ(FUID(IDependent::iid), FUID(IDependent::iid));
    EXPECT_NE(FUID(IDependent::iid), last);
}

// Spot checks that the FUID objects carry the same ids as the plain table. It samples three of
// them and doesn't walk the whole set.
TEST(Fuid, IdObjectsHoldTheTableIds)
{
    EXPECT_EQ(Fuid::IProjectNotification.toTUID(), Iid::IProjectNotification);
    EXPECT_EQ(Fuid::IZuMox3HostTransportDevice.toTUID(), Iid::IZuMox3HostTransportDevice);
    EXPECT_TRUE(Fuid::IActionHandler.isValid());
}

// Checks the reference rules of queryInterface: a hit returns the pointer and adds one reference,
// a miss returns null and adds none. The object starts at 1, so the three hits bring it to 4 and
// the two misses leave it there.
TEST(FObjectTest, QueryInterfaceAnswers)
{
    std::int32_t countAtDeath = 0;
    auto* object = new WatchedObject(&countAtDeath);
    struct Case
    {
        const char* name;
        TUID iid;
        tresult result;
        // Held as void* because that is what the caller gets back. The casts in the table yield
        // the address of the named base, which may differ from the object's own address when a
        // class has several bases.
        void* expected;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, kResultOk, static_cast<FUnknown*>(object)},
        {"IDependent", IDependent::iid, kResultOk, static_cast<IDependent*>(object)},
        {"FObject", FObject::iid(), kResultOk, static_cast<FObject*>(object)},
        {"IUpdateHandler", IUpdateHandler::iid, kNoInterface, nullptr},
        {"IEventList", Mox::IEventList::iid, kNoInterface, nullptr},
    };
    std::int32_t expectedCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null value, so finding nullptr after a miss proves that the call itself
        // cleared the pointer.
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(object->queryInterface(c.iid, &answer), c.result);
        EXPECT_EQ(answer, c.expected);
        if (c.result == kResultOk)
            ++expectedCount;
        EXPECT_EQ(object->referenceCount(), expectedCount);
    }
    // With nowhere to store an answer the call has to refuse before it adds a reference. The count
    // check two lines below would catch one that leaked.
    EXPECT_EQ(object->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);
    // identity() hands back the FUnknown address without leaving the caller a reference to
    // release.
    EXPECT_EQ(FObject::identity(object), static_cast<FUnknown*>(object));
    EXPECT_EQ(object->referenceCount(), expectedCount);
    // Gives back the references taken by the successful queries and keeps the one from creation.
    while (object->referenceCount() > 1)
        object->release();
    // This release destroys the object, so from here on only the local countAtDeath may be read.
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(countAtDeath, FObject::kDeadCount);
}

// The test holds its own reference throughout, so the count moves between 1 and 5 while the four
// threads run and can't reach 0 early. Each thread does 10000 balanced pairs, which must add up to
// no change.
TEST(FObjectTest, CountsReferencesAcrossThreads)
{
    std::int32_t countAtDeath = 0;
    auto* object = new WatchedObject(&countAtDeath);
    constexpr int kThreads = 4;
    constexpr int kRounds = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < kRounds; ++i) {
                object->addRef();
                object->release();
            }
        });
    }
    // All threads have to finish before the count is checked and the last reference dropped,
    // because they use the object through a bare pointer.
    for (std::thread& thread : threads)
        thread.join();
    // A result of 2 means the count was back at exactly 1. With a plain, non-atomic counter, lost
    // updates would leave some other number.
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(countAtDeath, FObject::kDeadCount);
}

// With includeBases false only the object's own class name matches; with true the name of its base
// FObject matches as well. An unknown or null name matches neither way.
TEST(FObjectTest, ClassNames)
{
    std::int32_t countAtDeath = 0;
    auto* object = new WatchedObject(&countAtDeath);
    struct Case
    {
        const char* name;
        bool includeBases;
        bool isClass;
    };
    const Case cases[] = {
        {"WatchedObject", false, true}, {"WatchedObject", true, true}, {"FObject", false, false},
        {"FObject", true, true},        {"Other", true, false},        {nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(object->isClass(c.name, c.includeBases), c.isClass);
    }
    // isKindOf() looks at the object's own class only, like isClass() without bases, so a derived
    // object doesn't answer to "FObject" here.
    EXPECT_TRUE(object->isKindOf("WatchedObject"));
    EXPECT_FALSE(object->isKindOf("FObject"));

    // Lives on the stack and is never released; its scope ends it.
    FObject plain;
    EXPECT_STREQ(plain.className(), "FObject");
    EXPECT_TRUE(plain.isKindOf("FObject"));
    object->release();
}

// With no update handler installed there is nothing to hold a change back, so signalChange() and
// queueChange() both reach changeDelivered() before they return. The expected list keeps the order
// of the calls, and its last entry pins kMessageNoDelivery as 2.
TEST(FObjectTest, ChangesWithoutHandlerAreDeliveredAtOnce)
{
    std::int32_t countAtDeath = 0;
    auto* object = new WatchedObject(&countAtDeath);
    object->signalChange(7);
    object->queueChange(8);
    object->queueChange(FObject::kMessageNoDelivery);
    EXPECT_EQ(object->delivered, (std::vector<std::int32_t>{7, 8, 2}));
    object->release();
}

// The lock belongs to a thread and counts its entries. The attempts that should compete with the
// owner therefore run on other threads, since a tryLock() from this one would simply enter again.
TEST(FLockTest, ReentrantForItsOwnerExclusiveForOthers)
{
    FLock lock;
    lock.lock();
    EXPECT_TRUE(lock.tryLock()); // the owner enters again
    // Starts as true, so reading false later proves that the other thread ran and was turned away.
    std::atomic<bool> otherGotIt{true};
    std::thread other([&] { otherGotIt = lock.tryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two entries need two unlocks; after the first one this thread still owns the lock.
    lock.unlock();
    lock.unlock();
    std::thread later([&] {
        otherGotIt = lock.tryLock();
        // The thread that took the lock must also give it back, before it ends and before the lock
        // is destroyed.
        if (otherGotIt)
            lock.unlock();
    });
    later.join();
    EXPECT_TRUE(otherGotIt);
}

// A list has a fixed capacity and refuses further events with kResultFalse instead of growing, so
// the third addEvent() leaves the count at 2.
TEST(EventListTest, CapacityAndAccess)
{
    auto* list = new Mox::EventList(2);
    Mox::Event event{};
    for (int i = 0; i < 2; ++i) {
        // The same Event is changed and added again, so the list has to store copies. If it kept a
        // reference, index 0 would later read 2 instead of 1.
        event.bytes[0] = static_cast<std::uint8_t>(i + 1);
        // Marks the far end of the record as well: 0xF0 for the first event, 0xF1 for the second.
        event.bytes[47] = static_cast<std::uint8_t>(0xF0 + i);
        EXPECT_EQ(list->addEvent(event), kResultOk);
    }
    EXPECT_EQ(list->addEvent(event), kResultFalse);
    EXPECT_EQ(list->eventCount(), 2);

    struct Case
    {
        std::int32_t index;
        tresult result;
        std::uint8_t first;
    };
    // Index 2 is one past the last event and -1 lies before the first. Both are refused and leave
    // the output as it was, which the marker 0xEE shows.
    const Case cases[] = {{0, kResultOk, 1}, {1, kResultOk, 2}, {2, kResultFalse, 0xEE},
                          {-1, kResultFalse, 0xEE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Mox::Event out{};
        out.bytes[0] = 0xEE;
        EXPECT_EQ(list->getEvent(c.index, out), c.result);
        EXPECT_EQ(out.bytes[0], c.first);
        // eventAt() must agree with getEvent(): a pointer for a valid index, null for the others.
        EXPECT_EQ(list->eventAt(c.index) != nullptr, c.result == kResultOk);
    }
    EXPECT_EQ(list->eventAt(1)->bytes[47], 0xF1); // whole records are kept

    void* answer = nullptr;
    EXPECT_EQ(list->queryInterface(Mox::IEventList::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<Mox::IEventList*>(list));
    EXPECT_EQ(list->queryInterface(FUnknown::iid, &answer), kResultOk);
    EXPECT_EQ(list->queryInterface(IDependent::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    // The two successful queries raised the count from 1 to 3 and the failed one added nothing, so
    // three releases are needed and return 2, 1 and 0.
    EXPECT_EQ(list->release(), 2);
    EXPECT_EQ(list->release(), 1);
    EXPECT_EQ(list->release(), 0);

    Mox::EventList none(0);
    EXPECT_EQ(none.addEvent(event), kResultFalse);
    EXPECT_EQ(none.eventCount(), 0);
    // A negative capacity is treated as 0, so the list can be created but takes no event.
    Mox::EventList negative(-3);
    EXPECT_EQ(negative.capacity(), 0);
    EXPECT_EQ(negative.addEvent(event), kResultFalse);
}

namespace {

class HookedView : public CPluginView
{
public:
    using CPluginView::CPluginView;
    // Records whether the base had already stored the parent when it called this hook. A question
    // mark in the entry means the hook ran too early or came without a type.
    void attachedToParent(void* parent, FIDString type) override
    {
        hooks.push_back(parent == parentWindow() && type ? "attached" : "attached?");
    }
    // The reverse rule: the parent must already be cleared when this hook runs, so a view can't
    // find the old window through parentWindow().
    void removedFromParent() override { hooks.push_back(parentWindow() ? "removed?" : "removed"); }

    std::vector<std::string> hooks;
};

} // namespace

// Walks through what a view answers when it overrides nothing but the hooks: it stores its
// rectangle and parent, and declines the rest.
TEST(PluginView, BaseAnswers)
{
    const ViewRect start{1, 2, 301, 202};
    auto* view = new HookedView(&start);
    EXPECT_EQ(view->rect().right, 301);
    EXPECT_EQ(view->parentWindow(), nullptr);

    // Only the address of this int matters; it serves as a window handle that the base stores and
    // returns.
    int window = 0;
    EXPECT_EQ(view->attached(&window, "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(view->parentWindow(), &window);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->parentWindow(), nullptr);
    EXPECT_EQ(view->hooks, (std::vector<std::string>{"attached", "removed"}));

    ViewRect out{};
    EXPECT_EQ(view->getRect(nullptr), kInvalidArgument);
    EXPECT_EQ(view->getRect(&out), kResultOk);
    EXPECT_EQ(out.bottom, 202);
    ViewRect bigger{0, 0, 640, 480};
    EXPECT_EQ(view->setRect(&bigger), kResultOk);
    // A null rectangle is accepted but changes nothing, so the width set just before, 640, is
    // still there.
    EXPECT_EQ(view->setRect(nullptr), kResultOk);
    EXPECT_EQ(view->rect().right, 640);
    EXPECT_EQ(view->setHostFrame(nullptr), kResultOk);

    // Platform support is the one question answered with kNotImplemented; the input, focus and
    // size calls below it return kResultFalse, meaning not handled.
    EXPECT_EQ(view->supportsPlatformType("X11EmbedWindowID"), kNotImplemented);
    EXPECT_EQ(view->wheel(1.0f), kResultFalse);
    EXPECT_EQ(view->keyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->keyUp(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->focusChanged(true), kResultFalse);
    EXPECT_EQ(view->sizeChangeAllowed(), kResultFalse);
    EXPECT_EQ(view->constrainSize(&out), kResultFalse);

    // Counting through the interface pointer must reach the same counter as counting through the
    // view.
    IPlugView* asView = view;
    EXPECT_EQ(asView->addRef(), 2);
    EXPECT_EQ(asView->release(), 1);
    // Created without a start rectangle, so its edges have to be zero rather than unset.
    const CPluginView unsized;
    EXPECT_EQ(unsized.rect().right, 0);
    view->release();
}
