// The simulated host's core: queries of its objects and of module objects,
// services by id, the update handler and its queue, attribute lists, and
// the clean-up check after each case.
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostapplicationinfo.h"
#include "simhost/simattributelist.h"
#include "simhost/simhost.h"
#include "simhost/simupdatehandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tarvik;

namespace {

// Each test gets its own fixture and thus a new host, so disabled services or a changed
// application name do not carry over.
class SimHostTest : public ::testing::Test
{
protected:
    // Runs after every case, so a reference or registration a test forgets to give back fails that
    // test by name of what is left.
    void TearDown() override { EXPECT_EQ(m_host.checkClean(), QStringList()); }

    // The query adds a reference to the context. The caller must release the result, or TearDown
    // reports the context as still held.
    IHostServices* services()
    {
        void* obj = nullptr;
        EXPECT_EQ(m_host.context()->queryInterface(IHostServices::iid, &obj), kResultOk);
        return static_cast<IHostServices*>(obj);
    }

    SimHost::SimHost m_host;
};

// A module-side dependent that records what it is told and may act on the
// handler while being told.
class Dependent : public FObject
{
public:
    void notifyChange(FUnknown*, std::int32_t message) override
    {
        // Recorded before the callback runs, so the message counts as received whatever the
        // callback then does to the handler.
        messages.push_back(message);
        if (onChange)
            onChange();
    }
    std::vector<std::int32_t> messages;
    std::function<void()> onChange;
};

TEST_F(SimHostTest, QueriesAnswerTheSameObjectForFUnknownAndNothingForAHalfMatch)
{
    auto* module = new FObject;
    FUnknown* simulated = m_host.context();

    struct Case
    {
        const char* what;
        FUnknown* object;
        TUID known;
    };
    // Each object is paired with an id it does answer, which the loop then alters to get a near
    // miss.
    const Case cases[] = {{"module", module, IDependent::iid},
                          {"simulated", simulated, IHostServices::iid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* unknown = nullptr;
        ASSERT_EQ(c.object->queryInterface(FUnknown::iid, &unknown), kResultOk);
        EXPECT_EQ(unknown, static_cast<void*>(c.object));
        // Releasing the FUnknown answer drops the reference it added.
        EXPECT_EQ(static_cast<FUnknown*>(unknown)->release(), 1);

        // Changes one bit of byte 15, so the first 15 bytes still match. An object that compared
        // only part of the id would wrongly accept it.
        TUID firstHalfOnly = c.known;
        firstHalfOnly.bytes[15] ^= 0x01;
        // Starts as a non-null pointer, so the null check below proves that the failed query
        // cleared it.
        void* none = &unknown;
        EXPECT_EQ(c.object->queryInterface(firstHalfOnly, &none), kNoInterface);
        EXPECT_EQ(none, nullptr);
    }
    module->release();
}

TEST_F(SimHostTest, ServicesComeByIdAndADisabledOneFailsInTheLog)
{
    IHostServices* host = services();
    // Remembers the place in the log, so the comparison at the end sees only calls made from here
    // on.
    const int mark = m_host.log().mark();

    void* handler = nullptr;
    EXPECT_EQ(host->getService(IUpdateHandler::iid, &handler), kResultOk);
    EXPECT_EQ(handler, static_cast<void*>(static_cast<IUpdateHandler*>(m_host.updateHandler())));
    static_cast<IUpdateHandler*>(handler)->release();

    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(host->getService(IHostAttributeList::iid, &first), kResultOk);
    EXPECT_EQ(host->getService(IHostAttributeList::iid, &second), kResultOk);
    // Both lists are still held at this point. Had the first been released already, the second
    // could have received the same address.
    EXPECT_NE(first, second) << "a factory makes a new list each time";
    static_cast<IHostAttributeList*>(first)->release();
    static_cast<IHostAttributeList*>(second)->release();

    void* unknown = &first;
    EXPECT_EQ(host->getService(Iid::IHostVideo, &unknown), kNoInterface);
    EXPECT_EQ(unknown, nullptr);

    // Acts on the existing row, so the handler itself stays alive and only requests for it fail.
    m_host.disable(IUpdateHandler::iid);
    void* disabled = &first;
    EXPECT_EQ(host->getService(IUpdateHandler::iid, &disabled), kNoInterface);
    EXPECT_EQ(disabled, nullptr);

    // All five requests are listed, the failed ones too, because getService logs before it
    // decides. The id without a registered name appears as 7732E412.
    EXPECT_EQ(m_host.log().since(mark, QStringLiteral("getService")),
              (QStringList{"host context IHostServices.getService IUpdateHandler",
                           "host context IHostServices.getService IHostAttributeList",
                           "host context IHostServices.getService IHostAttributeList",
                           "host context IHostServices.getService 7732E412",
                           "host context IHostServices.getService IUpdateHandler disabled"}));
    host->release();
}

TEST_F(SimHostTest, QueuedMessagesWaitForFlushAndADependentRemovedMidDeliveryIsSkipped)
{
    SimHost::SimUpdateHandler* handler = m_host.updateHandler();
    auto* subject = new FObject;
    auto* first = new Dependent;
    auto* second = new Dependent;
    handler->registerDependent(subject, first);
    handler->registerDependent(subject, second);
    // Removes the second dependent while the same message is being delivered, which is the case
    // under test.
    first->onChange = [&] { handler->unregisterDependent(subject, second); };

    handler->queueNotification(subject, 7);
    EXPECT_TRUE(first->messages.empty());
    EXPECT_TRUE(second->messages.empty());
    EXPECT_EQ(subject->referenceCount(), 2) << "a queued object is held";

    // One message is counted, not one per dependent reached.
    EXPECT_EQ(m_host.flush(), 1);
    EXPECT_EQ(first->messages, std::vector<std::int32_t>{7});
    EXPECT_TRUE(second->messages.empty()) << "removed by the first dependent";
    EXPECT_EQ(subject->referenceCount(), 1);

    // Delivered at once without the queue, so the next flush has nothing to send. The first
    // dependent's callback runs again and removes one that is already gone, which must do no harm.
    handler->notifyDependents(subject, 8);
    EXPECT_EQ(first->messages, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(m_host.flush(), 0);

    // A null dependent stands for all dependents of the subject; without this, TearDown would find
    // the first one still registered.
    handler->unregisterDependent(subject, nullptr);
    first->release();
    second->release();
    subject->release();
}

TEST_F(SimHostTest, ASectionReadTwiceIsOneListAndTextsAreCopied)
{
    IHostServices* host = services();
    void* made = nullptr;
    ASSERT_EQ(host->getService(IHostAttributeList::iid, &made), kResultOk);
    auto* project = static_cast<IHostAttributeList*>(made);
    ASSERT_EQ(host->getService(IHostAttributeList::iid, &made), kResultOk);
    auto* section = static_cast<IHostAttributeList*>(made);

    FVariant value;
    value.setObject(section);
    EXPECT_EQ(project->set("ZuMox3HostTrack", value), kResultOk);
    section->release(); // the project's list holds it now

    char text[] = "abc";
    value.setString8(text);
    EXPECT_EQ(project->set("name", value), kResultOk);
    // Changes the caller's buffer after the set. Reading "abc" back below shows that the list kept
    // its own copy.
    text[0] = 'x';

    FVariant once;
    FVariant twice;
    ASSERT_EQ(project->get("ZuMox3HostTrack", once), kResultOk);
    ASSERT_EQ(project->get("ZuMox3HostTrack", twice), kResultOk);
    // Both reads must give the very object that was stored, not a copy made for each read.
    EXPECT_EQ(once.object(), twice.object());
    EXPECT_EQ(once.object(), static_cast<FUnknown*>(section));

    FVariant name;
    ASSERT_EQ(project->get("name", name), kResultOk);
    EXPECT_STREQ(name.string8(), "abc");
    FVariant missing;
    // A missing key is told apart from an empty key: kResultFalse with the variant left empty
    // here, kInvalidArgument for the empty key below.
    EXPECT_EQ(project->get("absent", missing), kResultFalse);
    EXPECT_EQ(missing.type(), FVariant::kEmpty);
    value.setInt(1);
    EXPECT_EQ(project->set("", value), kInvalidArgument);

    once.empty();
    twice.empty();
    project->release();
    host->release();
}

TEST_F(SimHostTest, AHostTextFitsWithItsTerminatorOrFailsUntouched)
{
    m_host.setApplicationName(QStringLiteral("Host"));
    void* obj = nullptr;
    ASSERT_EQ(m_host.context()->queryInterface(IHostApplicationInfo::iid, &obj), kResultOk);
    auto* info = static_cast<IHostApplicationInfo*>(obj);

    struct Case
    {
        int capacity;
        tresult result;
        std::u16string text; // after the caller forces a terminator
    };
    // "Host" has 4 characters and needs 5 with its terminator, so 5 is the smallest capacity that
    // works and 4 the largest that fails.
    const Case cases[] = {
        {5, kResultOk, u"Host"},
        {64, kResultOk, u"Host"},
        {4, kInvalidArgument, u"xxx"},
        {1, kInvalidArgument, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Filled with x to show any write. At capacity 4 the failed call leaves xxxx, and the
        // terminator forced into the last place turns that into "xxx"; at capacity 1 nothing
        // remains.
        std::u16string buffer(static_cast<std::size_t>(c.capacity), u'x');
        EXPECT_EQ(info->getName(&buffer[0], c.capacity), c.result);
        buffer[static_cast<std::size_t>(c.capacity - 1)] = 0;
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
    }
    EXPECT_EQ(info->reserved4(), kNotImplemented);
    info->release();
}

TEST_F(SimHostTest, CheckCleanNamesWhatIsLeft)
{
    IHostServices* host = services();
    void* list = nullptr;
    ASSERT_EQ(host->getService(IHostAttributeList::iid, &list), kResultOk);
    auto* subject = new FObject;
    auto* dependent = new Dependent;
    m_host.updateHandler()->registerDependent(subject, dependent);
    m_host.updateHandler()->queueNotification(subject, 1);

    // The reference from services() is the 1 on the context and the attribute list is the 1 live
    // object. The subject and the dependent are module-side objects and are not counted as
    // simulated ones.
    EXPECT_EQ(m_host.checkClean(), (QStringList{"context held 1 times", "1 dependents registered",
                                                "1 messages queued", "1 objects live"}));

    // A null subject removes the dependent from whatever it is registered with.
    m_host.updateHandler()->unregisterDependent(nullptr, dependent);
    // Nobody is left to tell, but the flush still empties the queue and drops its hold on the
    // subject. TearDown then expects an empty list.
    m_host.flush();
    static_cast<IHostAttributeList*>(list)->release();
    host->release();
    dependent->release();
    subject->release();
}

} // namespace
