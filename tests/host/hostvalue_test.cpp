// A host value over a node of the simulated host: reads, writes, change
// messages and detaching.

#include "host/hostapi/ihostvalue.h"
#include "host/access/zumox3hostvalue.h"
#include "simhost/simhost.h"
#include "simhost/simnode.h"
#include "simhost/simupdatehandler.h"

#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class Receiver : public QObject
{
    Q_OBJECT

public:
    // Keeps the announced value itself, so a test can check both how often a receiver was told and
    // for which value. The Q_OBJECT above in a source file is why the file includes its own moc
    // output at the end.
    QList<IZuHostValue*> changes;

public slots:
    void hostValueChanged(IZuHostValue* value) { changes.append(value); }
};

// The value under test is bound to m_node; m_other exists to show that foreign messages are
// ignored. The fixture holds its own reference to both nodes, apart from the one the value takes.
class HostValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_node = new SimHost::SimNode(&m_host->log(), "value", "monitor");
        m_other = new SimHost::SimNode(&m_host->log(), "value", "other");
        m_value = new ZuMox3HostValue(nullptr, "audioinputmonitor", m_node->unknown(), m_host->context(), true);
    }

    void TearDown() override
    {
        // The release is qualified to name the object's count, since the dependent side of the
        // value has a count of its own.
        if (m_value)
            m_value->ZuObject::release();
        // Null when a test gave up the fixture's reference early.
        if (m_node)
            m_node->release();
        m_other->release();
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    // The host node's value calls since the mark.
    QStringList nodeCalls(int mark) const
    {
        // The escaped dot keeps to calls made through the value interface, so reference counting
        // and interface queries on the node don't disturb the expected lists.
        return m_host->log().since(mark).filter(QRegularExpression("IHostValue\\."));
    }
    void tell(SimHost::SimNode* node, std::int32_t message)
    {
        // The node's unknown is the sender, which is what the value is registered for with the
        // host's update handler.
        m_host->updateHandler()->notifyDependents(node->unknown(), message);
    }

    std::unique_ptr<SimHost::SimHost> m_host;
    SimHost::SimNode* m_node = nullptr;
    SimHost::SimNode* m_other = nullptr;
    ZuMox3HostValue* m_value = nullptr;
};

TEST_F(HostValueTest, ReadsAndWritesGoToTheNode)
{
    EXPECT_EQ(m_value->name(), "audioinputmonitor") << "the module's name, not the host member's";
    EXPECT_EQ(m_value->ZuObject::name(), "ZuMox3HostValue");
    // The two number forms are set apart, 0.25 and 0.5, so a read that used the wrong form would
    // be noticed.
    m_node->setRealValue(0.25);
    m_node->setSingleValue(0.5f);
    m_node->setQueryAnswer(true);

    const int mark = m_host->log().mark();
    EXPECT_EQ(m_value->value(), 0.25);
    EXPECT_EQ(m_value->floatValue(), 0.5f);
    // The caller passes false, yet the log below shows 1 in that place, while the value 0.75 and
    // the tag 3 arrive unchanged.
    m_value->setValue(0.75, false, 3);
    // A float write first reads the node. It holds 0.5 already, so this call makes one get and no
    // set; the next one reads 0.5, finds 0.125 different and writes.
    m_value->setFloatValue(0.5f);
    m_value->setFloatValue(0.125f);
    m_value->hostAction(4);
    EXPECT_TRUE(m_value->hostQuery(5));
    EXPECT_EQ(nodeCalls(mark), (QStringList{"host monitor IHostValue.getValue", "host monitor IHostValue.getFloatValue",
                                            "host monitor IHostValue.setValue 0.75 1 3",
                                            "host monitor IHostValue.getFloatValue",
                                            "host monitor IHostValue.getFloatValue",
                                            "host monitor IHostValue.setFloatValue 0.125 1",
                                            "host monitor IHostValue.passAction 4",
                                            "host monitor IHostValue.passQuery 5"}))
        << "the caller's flag is not passed on; the same float makes no set";

    // A value the host cannot compare is always written.
    m_node->setSingleValue(std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal to every number, but a check for a difference above some limit would be false
    // for it and would lose this write.
    m_value->setFloatValue(0.125f);
    EXPECT_EQ(m_node->singleValue(), 0.125f);
}

TEST_F(HostValueTest, ChangeMessagesOfItsNodeAreAnnouncedAndDestroyDetaches)
{
    Receiver first;
    Receiver second;
    m_value->connectListener(&first);
    m_value->connectListener(&second);

    tell(m_other, 1);
    EXPECT_TRUE(first.changes.isEmpty()) << "another node's message";
    tell(m_node, 1);
    EXPECT_EQ(first.changes, QList<IZuHostValue*>{m_value});
    EXPECT_EQ(second.changes, QList<IZuHostValue*>{m_value});

    m_value->disconnectListener(&first);
    // The first receiver stays at one change while the second goes to two, so disconnecting one
    // listener leaves the others connected.
    tell(m_node, 1);
    EXPECT_EQ(first.changes.size(), 1);
    EXPECT_EQ(second.changes.size(), 2);
    m_value->disconnectListener(nullptr);
    tell(m_node, 1);
    EXPECT_EQ(second.changes.size(), 2) << "null disconnects every receiver";

    // About to be destroyed: detached, the node let go.
    EXPECT_EQ(m_node->referenceCount(), 2);
    tell(m_node, ZuMox3HostValue::kWillDestroyMessage);
    EXPECT_EQ(m_value->hostNode(), nullptr);
    EXPECT_EQ(m_node->referenceCount(), 1);
    EXPECT_EQ(m_host->updateHandler()->dependentCount(), 0);
    const int mark = m_host->log().mark();
    // From here on the value has no node: reads give zero or false and writes and actions are
    // dropped without a host call.
    EXPECT_EQ(m_value->value(), 0.0);
    EXPECT_EQ(m_value->floatValue(), 0.0f);
    EXPECT_FALSE(m_value->hostQuery(1));
    m_value->setValue(1.0, true, 0);
    m_value->setFloatValue(1.0f);
    m_value->hostAction(1);
    // Released before the log is read, so that the empty list also covers the destructor. The
    // pointer is then cleared to keep TearDown from releasing it again.
    m_value->ZuObject::release();
    m_value = nullptr;
    EXPECT_EQ(m_host->log().since(mark), QStringList()) << "no host call after detaching, none at destruction";
}

TEST_F(HostValueTest, TheValueHoldsItsNodeWhenTheCreatorLetsGo)
{
    // As the creators do: the node is theirs only for the construction.
    m_node->release();
    // Only the value's own reference keeps the node alive now, so the write and read below would
    // touch a freed node if the value had not taken one.
    m_node = nullptr;
    m_value->setValue(0.5, true, 0);
    EXPECT_EQ(m_value->value(), 0.5);
    m_value->ZuObject::release();
    m_value = nullptr;
    // The destructor must take the value off the update handler, as no message told it to detach.
    EXPECT_EQ(m_host->updateHandler()->dependentCount(), 0);
}

TEST_F(HostValueTest, WithoutNodeOrContextNothingIsRegistered)
{
    struct Row
    {
        const char* name;
        bool node;
        bool context;
    };
    for (const Row& row : {Row{"no node", false, true}, Row{"no context", true, false}}) {
        auto* value = new ZuMox3HostValue(nullptr, "v", row.node ? m_node->unknown() : nullptr,
                                          row.context ? m_host->context() : nullptr, true);
        // Read before the write below, because in the row without a context the node holds 0.5
        // afterwards.
        EXPECT_EQ(value->value(), 0.0) << row.name;
        // The fixture's value is already registered and counts as 1; a second registration by this
        // value would make it 2.
        EXPECT_EQ(m_host->updateHandler()->dependentCount(), 1) << row.name << ": only the fixture's value";
        // Without a node this write goes nowhere, so the 0.5 checked after the loop comes from the
        // second row.
        value->setValue(0.5, true, 0);
        value->ZuObject::release();
    }
    // Without a context the value is not registered but still writes its node.
    EXPECT_EQ(m_node->realValue(), 0.5);
}

TEST_F(HostValueTest, TheDependentSideCountsOnItsOwn)
{
    Tarvik::IDependent* dependent = m_value->dependent();
    void* answer = nullptr;
    ASSERT_EQ(dependent->queryInterface(Tarvik::IDependent::iid, &answer), Tarvik::kResultOk);
    EXPECT_EQ(answer, dependent);
    // The query added a reference and this gives it back. The 1 that remains shows that the count
    // starts at 1 and must not be released here.
    EXPECT_EQ(dependent->release(), 1);
    EXPECT_EQ(dependent->queryInterface(Tarvik::IHostValue::iid, &answer), Tarvik::kNoInterface);
    // The pointer still held the earlier answer, so a refused query has to clear it rather than
    // leave it alone.
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(m_value->referenceCount(), 1) << "the object count is apart";
}

} // namespace

#include "hostvalue_test.moc"
