// Host project nodes: attribute sections in a host object and the counting
// of the dependent side.

#include "framework/sdkbase/fvariant.h"
#include "framework/sdkbase/ihostservices.h"
#include "framework/sdkbase/iupdatehandler.h"
#include "framework/zumox3ihostfactory.h"
#include "host/hostapi/ihostobject.h"
#include "host/project/zumox3hostprojectdependentnode.h"
#include "simhost/simhost.h"
#include "simhost/simnode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSection = QStringLiteral("ZuMox3HostTrack");

class HostProjectNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_factory = new ZuMox3IHostFactory(nullptr);
        // The node constructor takes no host context; the factory is given it, and that happens
        // before the first node is made.
        m_factory->setHostContext(m_host->context());
        m_track = new SimHost::SimNode(&m_host->log(), "audio", "track");
        m_node = new ZuMox3HostProjectNode(kSection, nullptr, m_track->unknown());
    }

    // The node goes first, then the host object it wraps, then the factory, so the clean check
    // runs with all three given back.
    void TearDown() override
    {
        m_node->release();
        m_track->release();
        m_factory->release();
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    int sectionStores(int mark) const { return m_host->log().since(mark, "setAttribute").size(); }

    std::unique_ptr<SimHost::SimHost> m_host;
    ZuMox3IHostFactory* m_factory = nullptr;
    SimHost::SimNode* m_track = nullptr;
    ZuMox3HostProjectNode* m_node = nullptr;
};

// The reads fail quietly while there is no section. The first write makes the list, puts the key
// in and stores it with one setAttribute; later writes change the list the host already holds and
// need no further store.
TEST_F(HostProjectNodeTest, AMissingSectionIsMadeWithTheFirstKeyAndStoredOnce)
{
    std::int64_t id = 0;
    EXPECT_FALSE(m_node->int64Attribute(kSection, "UniqueId", id));
    EXPECT_EQ(m_node->stringAttribute(kSection, "ownername"), QString());

    int mark = m_host->log().mark();
    m_node->setInt64Attribute(kSection, "UniqueId", 4242);
    EXPECT_EQ(sectionStores(mark), 1);
    mark = m_host->log().mark();
    m_node->setStringAttribute(kSection, "ownername", QString::fromUtf8("Zoë"));
    m_node->setInt64Attribute(kSection, "flags", 0);
    EXPECT_EQ(sectionStores(mark), 0) << "further keys go into the stored list";

    EXPECT_TRUE(m_node->int64Attribute(kSection, "UniqueId", id));
    EXPECT_EQ(id, 4242);
    std::int32_t narrow = 0;
    EXPECT_TRUE(m_node->int32Attribute(kSection, "UniqueId", narrow));
    EXPECT_EQ(narrow, 4242);
    // Starts as true, so the false below must come from the stored 0, which was written as an
    // integer.
    bool flag = true;
    EXPECT_TRUE(m_node->boolAttribute(kSection, "flags", flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(m_node->stringAttribute(kSection, "ownername"), QString::fromUtf8("Zoë"));
    EXPECT_FALSE(m_node->int64Attribute(kSection, "missing", id));
    // The key exists, but in another section; keys are looked up per section.
    EXPECT_FALSE(m_node->int64Attribute("OtherSection", "UniqueId", id));
}

// The section's name is taken by a plain number here. Putting a list in its place would lose the
// 7, so writes are dropped, and reads answer as if there were no section.
TEST_F(HostProjectNodeTest, ASectionThatHoldsNoListIsNeverReplaced)
{
    Tarvik::FVariant number;
    number.setInt(7);
    ASSERT_EQ(m_node->mainInterface()->setAttribute(kSection.toUtf8().constData(), number, 1), Tarvik::kResultOk);

    const int mark = m_host->log().mark();
    m_node->setInt64Attribute(kSection, "UniqueId", 1);
    m_node->setStringAttribute(kSection, "ownername", "ann");
    EXPECT_EQ(sectionStores(mark), 0);
    std::int64_t id = 0;
    EXPECT_FALSE(m_node->int64Attribute(kSection, "UniqueId", id));
    Tarvik::FVariant kept;
    ASSERT_EQ(m_node->mainInterface()->getAttribute(kSection.toUtf8().constData(), kept), Tarvik::kResultOk);
    EXPECT_EQ(kept.intValue(), 7);
}

TEST_F(HostProjectNodeTest, WithoutAHostObjectReadsAreEmptyAndWritesDoNothing)
{
    struct Row
    {
        const char* name;
        Tarvik::FUnknown* object;
    };
    // An update handler answers no main interface.
    void* handler = nullptr;
    // The service comes with a reference, which is given back after the loop.
    static_cast<Tarvik::IHostServices*>(m_host->context())->getService(Tarvik::IUpdateHandler::iid, &handler);
    for (const Row& row : {Row{"none", nullptr}, Row{"no main interface", static_cast<Tarvik::FUnknown*>(handler)}}) {
        auto* node = new ZuMox3HostProjectNode("n", nullptr, row.object);
        EXPECT_EQ(node->mainInterface(), nullptr) << row.name;
        const int mark = m_host->log().mark();
        node->setInt64Attribute(kSection, "UniqueId", 1);
        std::int64_t id = 0;
        EXPECT_FALSE(node->int64Attribute(kSection, "UniqueId", id)) << row.name;
        EXPECT_EQ(node->stringAttribute(kSection, "ownername"), QString()) << row.name;
        // No attribute list is even touched, so the writes stop before they get to the section.
        EXPECT_EQ(m_host->log().since(mark, "IHostAttributeList"), QStringList()) << row.name;
        node->release();
    }
    static_cast<Tarvik::FUnknown*>(handler)->release();
}

// The dependent interface has no count of its own: addRef() and release() on it change the node's.
// The node starts at 1, addRef() makes 2, and release() brings it back to 1 while answering 2, so
// that result does not tell how many references are left.
TEST_F(HostProjectNodeTest, TheDependentSideCountsTheNode)
{
    auto* node = new ZuMox3HostProjectDependentNode("n", nullptr, nullptr);
    Tarvik::IDependent* dependent = node->dependent();
    EXPECT_EQ(dependent->addRef(), 2);
    // The count as it was before the release.
    EXPECT_EQ(dependent->release(), 2);
    EXPECT_EQ(node->referenceCount(), 1);

    void* answer = nullptr;
    // A successful query adds a reference, 1 to 2, which the release below gives back. The refused
    // query after it clears the pointer, which still holds the earlier answer.
    ASSERT_EQ(dependent->queryInterface(Tarvik::FUnknown::iid, &answer), Tarvik::kResultOk);
    EXPECT_EQ(answer, dependent);
    EXPECT_EQ(node->referenceCount(), 2);
    dependent->release();
    EXPECT_EQ(dependent->queryInterface(Tarvik::IHostObject::iid, &answer), Tarvik::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    // Without the framework's update handler there is no one to tell.
    node->notifyDependents(1);
    node->release();
}

} // namespace
