// The framework's glue to the SDK: dependents, update handler, host context,
// shared values and host windows.
#include "framework/sdkbase/ihostservices.h"
#include "framework/sdkbase/ihostwindow.h"
#include "framework/zufunknownobject.h"
#include "framework/zumox3ihostfactory.h"
#include "framework/zumox3updatehandler.h"
#include "framework/zumox3value.h"
#include "framework/zumox3window.h"
#include "host/component/hostname.h"
#include "host/access/zumox3hostaccess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Tarvik;

namespace {

using Log = std::vector<std::string>;

// A dependent that logs what it hears.
class Listener : public FObject
{
public:
    // The log is borrowed and may be shared by several listeners, so that the order between them
    // can be checked; it must outlive them.
    Listener(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    // Logs the name and the message number, so message 5 to "l" reads "l:5".
    void notifyChange(FUnknown* changed, std::int32_t message) override
    {
        lastChanged = changed;
        m_log->push_back(m_name + ":" + std::to_string(message));
    }
    // Kept without a reference, so it serves for comparing addresses and may point to an object
    // that is gone.
    FUnknown* lastChanged = nullptr;

private:
    std::string m_name;
    Log* m_log;
};

// A framework object that tells when it dies.
class Mirror : public ZuFUnknownObject
{
public:
    // The creator holds the first reference. The flag is optional, and when given it must outlive
    // the object, since the destructor writes to it.
    explicit Mirror(bool* died = nullptr) : ZuFUnknownObject(QStringLiteral("Mirror"), nullptr), m_died(died) {}
    ~Mirror() override
    {
        if (m_died)
            *m_died = true;
    }

private:
    bool* m_died;
};

// A host context with or without the host services.
class HostContext : public FObject, public IHostServices
{
public:
    explicit HostContext(bool offersServices) : m_offersServices(offersServices) {}
    // Answers IHostServices itself when it is offered and leaves every other id to FObject.
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        if (m_offersServices && iid == IHostServices::iid) {
            // The caller receives a counted reference and has to release it.
            addRef();
            *obj = static_cast<IHostServices*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both overrides lead to FObject's count, so a reference taken through either base counts on
    // the same object.
    std::int32_t addRef() override { return FObject::addRef(); }
    std::int32_t release() override { return FObject::release(); }
    tresult getService(const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

private:
    bool m_offersServices;
};

// Records the requests forwarded to it and gives fixed answers to the other window calls.
class HostWindow : public FObject, public IHostWindow
{
public:
    tresult prepare() override { return kResultOk; }
    tresult reserved5() override { return kNotImplemented; }
    tresult show(std::int32_t) override { return kResultOk; }
    tresult reserved7() override { return kNotImplemented; }
    tresult reserved8() override { return kNotImplemented; }
    tresult reserved9() override { return kNotImplemented; }
    tresult reserved10() override { return kNotImplemented; }
    tresult reserved11() override { return kNotImplemented; }
    tresult reserved12() override { return kNotImplemented; }
    tresult setCloseNotification(ICloseWindowNotification*) override { return kResultOk; }
    tresult forward(std::int32_t request) override
    {
        requests.push_back(request);
        return kResultOk;
    }
    // As in HostContext, the three reference methods lead to FObject, so the window has a single
    // count.
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        return FObject::queryInterface(iid, obj);
    }
    std::int32_t addRef() override { return FObject::addRef(); }
    std::int32_t release() override { return FObject::release(); }
    std::vector<std::int32_t> requests;
};

} // namespace

TEST(SdkGlue, DependentsBeforeTheHandlerExistsHaveNoEffect)
{
    // The handler is a single global instance, so one left over from an earlier test would spoil
    // the steps below. For the same reason the tests release the handler they make.
    ASSERT_EQ(ZuMox3UpdateHandler::instance(), nullptr);
    Log log;
    Listener listener("l", &log);
    auto* mirror = new Mirror;
    auto* value = new ZuMox3Value(nullptr);
    addUpdateDependent(mirror, &listener);
    removeUpdateDependent(mirror, &listener);
    // With no handler there is nowhere to send the notice; the call must simply return.
    mirror->changed(1);
    value->setValue(1.0f);

    auto* handler = new ZuMox3UpdateHandler(nullptr);
    mirror->changed(1);
    EXPECT_TRUE(log.empty());

    // A value made before the handler never notifies.
    handler->registerDependent(static_cast<IZuMox3Value*>(value), &listener);
    value->setValue(2.0f);
    EXPECT_TRUE(log.empty());
    // Unregistering from a null object must be harmless.
    handler->unregisterDependent(nullptr, &listener);
    value->release();
    mirror->release();
    handler->release();
}

TEST(SdkGlue, UpdateHandlerIsBothRegistries)
{
    auto* handler = new ZuMox3UpdateHandler(nullptr);
    EXPECT_EQ(ZuMox3UpdateHandler::instance(), handler);
    // The handler has several bases, so the cast picks the IUpdateHandler part whose address the
    // SDK side holds.
    EXPECT_EQ(UpdateHandler::instance(), static_cast<IUpdateHandler*>(handler));
    EXPECT_EQ(handler->name(), QStringLiteral("ZuMox3UpdateHandler"));
    EXPECT_STREQ(handler->className(), "UpdateHandler");
    void* answer = nullptr;
    EXPECT_EQ(handler->queryInterface(IUpdateManager::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<IUpdateManager*>(handler));
    // The creator's SDK reference and the one queryInterface added; the latter is given back
    // through the pointer it came with.
    EXPECT_EQ(handler->sdkReferenceCount(), 2);
    static_cast<IUpdateManager*>(answer)->release();
    handler->release();
    EXPECT_EQ(ZuMox3UpdateHandler::instance(), nullptr);
    EXPECT_EQ(UpdateHandler::instance(), nullptr);
}

// The handler keeps a framework count and an SDK count, both 1 at creation, and is deleted when
// both are 0. The framework's release() answers the object while it lives and null once it is
// deleted; the SDK's answers the remaining count.
TEST(SdkGlue, UpdateHandlerDiesWhenBothCountsAreZero)
{
    {
        SCOPED_TRACE("the creator alone");
        auto* handler = new ZuMox3UpdateHandler(nullptr);
        // The last framework release also drops the creator's SDK reference, so this one call
        // brings both counts to 0.
        EXPECT_EQ(handler->release(), nullptr);
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), nullptr);
        EXPECT_EQ(UpdateHandler::instance(), nullptr);
    }
    {
        SCOPED_TRACE("an SDK client outlives the framework");
        auto* handler = new ZuMox3UpdateHandler(nullptr);
        IUpdateHandler* sdk = handler;
        EXPECT_EQ(sdk->addRef(), 2);
        // The framework count goes from 1 to 0 and takes the creator's SDK reference along, so the
        // SDK count falls from 2 to 1. The client's reference alone keeps the handler alive.
        EXPECT_EQ(handler->release(), handler);
        EXPECT_EQ(handler->objectReferenceCount(), 0);
        EXPECT_EQ(handler->sdkReferenceCount(), 1);
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), handler); // still usable
        // The last SDK release deletes the handler, as the framework count is already 0; handler
        // and sdk both dangle from here on.
        EXPECT_EQ(sdk->release(), 0);
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), nullptr);
        EXPECT_EQ(UpdateHandler::instance(), nullptr);
    }
    {
        SCOPED_TRACE("the framework outlives the SDK clients");
        auto* handler = new ZuMox3UpdateHandler(nullptr);
        IUpdateHandler* sdk = handler;
        sdk->addRef();
        EXPECT_EQ(sdk->release(), 1);
        EXPECT_EQ(sdk->release(), 0); // even the creator's SDK reference
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), handler);
        // The SDK count is 0 by now, so the framework count decides alone: 2, then 1 with the
        // handler still there, then 0 and deleted.
        EXPECT_EQ(handler->retain(), 2);
        EXPECT_EQ(handler->release(), handler);
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), handler);
        EXPECT_EQ(handler->release(), nullptr);
        EXPECT_EQ(ZuMox3UpdateHandler::instance(), nullptr);
        EXPECT_EQ(UpdateHandler::instance(), nullptr);
    }
}

// Unlike the update handler, this object has one count for both sides: SDK calls and framework
// calls change the same number.
TEST(SdkGlue, FUnknownObjectCountsWithItsObjectCount)
{
    bool died = false;
    auto* mirror = new Mirror(&died);
    IDependent* part = mirror;
    struct Case
    {
        const char* name;
        TUID iid;
        tresult result;
        void* expected;
    };
    // FUnknown and IDependent answer the same address, so clients can compare objects by their
    // FUnknown pointer. The last two ids are refused and must answer null.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, kResultOk, part},
        {"IDependent", IDependent::iid, kResultOk, part},
        {"FObject", FObject::iid(), kNoInterface, nullptr},
        {"IUpdateHandler", IUpdateHandler::iid, kNoInterface, nullptr},
    };
    // The creator's reference. The two queries that succeed add one each, so the count is 3 after
    // the table.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pointer that is not null, so a refused query passes just when it clears the answer
        // itself.
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(mirror->queryInterface(c.iid, &answer), c.result);
        EXPECT_EQ(answer, c.expected);
        count += c.result == kResultOk ? 1 : 0;
        EXPECT_EQ(mirror->referenceCount(), count);
    }
    EXPECT_EQ(ZuFUnknownObject::toFUnknown(mirror), static_cast<FUnknown*>(part));
    EXPECT_EQ(ZuFUnknownObject::toFUnknown(nullptr), nullptr);

    // addRef answers the new count, 3 + 1 = 4, and the framework's retain goes on to 5. Five
    // releases then use up all the references.
    EXPECT_EQ(part->addRef(), 4);
    EXPECT_EQ(mirror->retain(), 5);
    EXPECT_EQ(part->release(), 5); // the count before the release
    EXPECT_EQ(part->release(), 4);
    EXPECT_EQ(part->release(), 3);
    EXPECT_EQ(part->release(), 2);
    EXPECT_FALSE(died);
    EXPECT_EQ(part->release(), 1); // count 1: answers 1 and deletes
    EXPECT_TRUE(died);
}

TEST(SdkGlue, ChangedReachesTheDependentsOfTheObject)
{
    auto* handler = new ZuMox3UpdateHandler(nullptr);
    Log log;
    Listener first("first", &log);
    Listener second("second", &log);
    auto* mirror = new Mirror;
    addUpdateDependent(mirror, &first);
    addUpdateDependent(mirror, &second);
    mirror->changed(3);
    // Dependents hear a change in the order they were added.
    EXPECT_EQ(log, (Log{"first:3", "second:3"}));
    // The dependent gets the FUnknown part of the object and not the framework pointer, so compare
    // with toFUnknown.
    EXPECT_EQ(first.lastChanged, ZuFUnknownObject::toFUnknown(mirror));

    // Takes out one dependent of the object; the other must still hear message 4.
    removeUpdateDependent(mirror, &first);
    mirror->changed(4);
    EXPECT_EQ(log, (Log{"first:3", "second:3", "second:4"}));
    addUpdateDependent(nullptr, &first); // no object: refused by the handler
    mirror->release();
    handler->release();
}

TEST(SdkGlue, DyingObjectsLeaveNoEntries)
{
    auto* handler = new ZuMox3UpdateHandler(nullptr);
    Log log;
    Listener listener("l", &log);
    auto* observed = new Mirror;
    auto* watcher = new Mirror;
    addUpdateDependent(observed, &listener);
    addUpdateDependent(observed, watcher); // a mirror as a dependent
    // Taken while the object lives, for notifying through the handler directly.
    FUnknown* observedId = ZuFUnknownObject::toFUnknown(observed);

    // The last reference goes, so the mirror is destroyed while still registered. If its entry
    // stayed, the next notice would call a deleted object.
    watcher->release(); // gone as a dependent
    handler->notifyDependents(observedId, 5);
    EXPECT_EQ(log, (Log{"l:5"}));

    observed->release(); // gone as an observed object
    log.clear();
    // Nothing is registered for this object, which the handler reports as kResultFalse.
    EXPECT_EQ(handler->notifyDependents(&listener, 6), kResultFalse);
    Mirror* next = new Mirror; // may reuse the address: no inherited dependents
    next->changed(7);
    EXPECT_TRUE(log.empty());
    next->release();
    handler->release();
}

TEST(SdkGlue, ValueNotifiesEverySet)
{
    auto* handler = new ZuMox3UpdateHandler(nullptr);
    Log log;
    Listener listener("l", &log);
    auto* value = new ZuMox3Value(nullptr);
    EXPECT_EQ(value->name(), QStringLiteral("ZuMox3Value"));
    IZuMox3Value* part = value;
    // Registered under the same base pointer that the value later passes on as the changed object;
    // entries are found by address.
    handler->registerDependent(part, &listener);

    value->setValue(0.5f);
    value->setValue(0.5f); // unchanged: notified all the same
    EXPECT_FLOAT_EQ(value->value(), 0.5f);
    // Each set sends message 1, so two sets give two entries even for equal values.
    EXPECT_EQ(log, (Log{"l:1", "l:1"}));
    EXPECT_EQ(listener.lastChanged, static_cast<FUnknown*>(part));

    void* answer = nullptr;
    EXPECT_EQ(value->queryInterface(FUnknown::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<void*>(part));
    // A value can be observed but is no dependent itself, so this id is refused and the old answer
    // is cleared.
    EXPECT_EQ(value->queryInterface(IDependent::iid, &answer), kNoInterface);
    EXPECT_EQ(answer, nullptr);
    // release answers the count before it drops and addRef the count after it rises. After the
    // query the count is 2: release answers 2 and leaves 1, addRef answers 2, release answers 2
    // again and leaves the creator's reference.
    EXPECT_EQ(part->release(), 2);
    EXPECT_EQ(part->addRef(), 2);
    EXPECT_EQ(part->release(), 2);

    // A value that outlives its handler stops notifying.
    handler->release();
    value->setValue(1.0f);
    EXPECT_EQ(log.size(), 2u);
    // An answer of 1 means this was the last reference.
    EXPECT_EQ(part->release(), 1);
}

// Three contexts take turns, and their counts show that the factory holds one reference to the
// context it keeps and gives it back on each change.
TEST(SdkGlue, HostFactoryKeepsTheHostServices)
{
    auto* factory = new ZuMox3IHostFactory(nullptr);
    EXPECT_EQ(ZuMox3IHostFactory::instance(), factory);
    EXPECT_EQ(factory->name(), QStringLiteral("ZuMox3IHostFactory"));
    EXPECT_EQ(factory->hostContext(), nullptr);

    auto* first = new HostContext(true);
    auto* second = new HostContext(true);
    auto* lacking = new HostContext(false);
    factory->setHostContext(static_cast<FObject*>(first));
    // The context goes in through its FObject part, but the factory keeps the IHostServices
    // pointer that queryInterface answers.
    EXPECT_EQ(factory->hostContext(), static_cast<IHostServices*>(first));
    // One reference for the test and one for the factory; a second would mean the query's
    // reference was not balanced.
    EXPECT_EQ(first->referenceCount(), 2);

    factory->setHostContext(static_cast<FObject*>(first)); // again: still one reference
    EXPECT_EQ(first->referenceCount(), 2);

    factory->setHostContext(static_cast<FObject*>(second));
    // The replaced context is back to the test's own reference.
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 2);

    factory->setHostContext(static_cast<FObject*>(lacking)); // lacking: cleared
    EXPECT_EQ(factory->hostContext(), nullptr);
    EXPECT_EQ(second->referenceCount(), 1);

    factory->setHostContext(static_cast<FObject*>(first));
    // Null clears the kept context and releases it.
    factory->setHostContext(nullptr);
    EXPECT_EQ(factory->hostContext(), nullptr);
    EXPECT_EQ(first->referenceCount(), 1);

    factory->setHostContext(static_cast<FObject*>(second));
    factory->release(); // releases the kept context
    EXPECT_EQ(second->referenceCount(), 1);
    EXPECT_EQ(ZuMox3IHostFactory::instance(), nullptr);
    // These give back the references from new; the factory's own are gone by now.
    first->release();
    second->release();
    lacking->release();
}

TEST(SdkGlue, WindowForwardsAndAnnouncesItsRemoval)
{
    HostWindow host;
    // The window has no parent that would delete it, so the test does so below.
    auto* window = new ZuMox3Window(&host);
    EXPECT_EQ(window->parent(), nullptr);
    window->forwardToHost(4);
    EXPECT_EQ(host.requests, (std::vector<std::int32_t>{4}));

    // Holds addresses for comparison; the window they name is gone by the time they are checked.
    std::vector<ZuMox3Window*> removed;
    QObject::connect(window, &ZuMox3Window::willBeRemoved,
                     [&removed](ZuMox3Window* gone) { removed.push_back(gone); });
    // Deleting through the base type must still run the window's own destructor, and the signal
    // must carry the pointer as ZuMox3Window.
    ZuHostWindow* handle = window;
    delete handle;
    EXPECT_EQ(removed, (std::vector<ZuMox3Window*>{window}));

    ZuMox3Window empty(nullptr);
    empty.forwardToHost(1); // no host window: nothing
}

TEST(SdkGlue, HostConstants)
{
    EXPECT_EQ(hostName(), QStringLiteral("Mox3HostName"));
    const std::vector<int> expected = {0x83, 0x96, 0xC8, 0xEE, 0xDB, 0x80, 0x36, 0x43,
                                       0x91, 0x77, 0x27, 0x3E, 0x13, 0x8A, 0x76, 0x3B};
    // queryInterface compares whole ids, so a single changed byte would make hosts and clients
    // miss each other. As ints, the bytes print as numbers when the check fails.
    EXPECT_EQ(std::vector<int>(IHostServices::iid.bytes, IHostServices::iid.bytes + 16), expected);
}

TEST(SdkGlue, HostAccessOwnsTheHostFactory)
{
    auto* access = new ZuMox3HostAccess(nullptr);
    // Making the access object also made the factory. The pointer is borrowed: the test adds no
    // reference and must not release it.
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->ownerObject(), access);
    // Releasing the owner destroys the factory too, which clears the global instance.
    access->release();
    EXPECT_EQ(ZuMox3IHostFactory::instance(), nullptr);
}
