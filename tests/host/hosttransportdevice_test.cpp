// The host transport device against the simulated host's transport: the
// slave registration, recording sessions followed through the host's idle
// calls and stop, and the readings with and without a host transport.

#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/ihostservices.h"
#include "framework/zumox3updatehandler.h"
#include "host/hostapi/ihosttransport.h"
#include "host/devices/zumox3hosttransportdevice.h"
#include "simhost/simhost.h"
#include "simhost/simtransport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// A dependent of the device that keeps the messages it hears.
class MessageLog : public Tarvik::FObject
{
public:
    // Only the message number is kept, not the sender, so one log can follow one device at a time.
    // The tests compare the whole list, which checks the order and the absence of extra messages
    // together.
    void notifyChange(Tarvik::FUnknown*, std::int32_t message) override { messages.push_back(message); }

    std::vector<std::int32_t> messages;
};

// Each test makes its device with make(), and TearDown takes the log off and releases it. A test
// that destroys the device itself must first remove the log and then set m_device to null.
class TransportDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_updates = new ZuMox3UpdateHandler(nullptr);
    }

    void TearDown() override
    {
        if (m_device) {
            removeUpdateDependent(m_device, &m_log);
            m_device->release();
        }
        m_updates->release();
        // Checked only after the release, as the device must have cleared the shared instance and
        // the host must have nothing left over. An empty list from checkClean() means no
        // complaints.
        EXPECT_EQ(ZuMox3HostTransportDevice::instance(), nullptr);
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    // The device over the host's transport (none for a host without one).
    void make(std::int32_t number, bool withTransport = true)
    {
        // Without a transport the device still gets the host's context, so a reading in that case
        // cannot come from a transport given to the constructor.
        Tarvik::FUnknown* transport =
            withTransport ? static_cast<Tarvik::IHostTransport*>(m_host->transport()) : nullptr;
        m_device = new ZuMox3HostTransportDevice(nullptr, transport, m_host->context(), number);
        addUpdateDependent(m_device, &m_log);
    }
    SimHost::SimTransport* transport() const { return m_host->transport(); }

    std::unique_ptr<SimHost::SimHost> m_host;
    ZuMox3UpdateHandler* m_updates = nullptr;
    ZuMox3HostTransportDevice* m_device = nullptr;
    MessageLog m_log;
};

TEST_F(TransportDeviceTest, TheSlaveIsAddedAtConstructionAndRemovedAtDestruction)
{
    // The mark is taken before the device exists, so the log since then holds the constructor's
    // calls. The filter word matches both adding and removing a slave, so a stray removal would
    // show as well.
    int mark = m_host->log().mark();
    make(0);
    EXPECT_EQ(m_host->log().since(mark, "TransportSlave"),
              QStringList{"host transport IHostTransportState.addTransportSlave"});
    EXPECT_EQ(transport()->slaveCount(), 1);
    EXPECT_EQ(ZuMox3HostTransportDevice::instance(), m_device);
    EXPECT_DOUBLE_EQ(m_device->idleInterval(), 0.02);

    void* answer = nullptr;
    ASSERT_EQ(static_cast<Tarvik::IDependent*>(m_device)->queryInterface(IZuMox3HostTransportDevice::iid, &answer),
              Tarvik::kResultOk);
    // The answer is compared with the pointer cast to the same interface, because with several
    // bases the address may differ from that of the object.
    EXPECT_EQ(answer, static_cast<IZuMox3HostTransportDevice*>(m_device));
    // A successful queryInterface hands out a reference. Were it kept, the release further down
    // would not be the last one and the slave would stay.
    static_cast<IZuMox3HostTransportDevice*>(answer)->release();

    removeUpdateDependent(m_device, &m_log);
    mark = m_host->log().mark();
    m_device->release();
    m_device = nullptr;
    EXPECT_EQ(m_host->log().since(mark, "TransportSlave"),
              QStringList{"host transport IHostTransportState.removeTransportSlave"});
    EXPECT_EQ(transport()->slaveCount(), 0);
}

TEST_F(TransportDeviceTest, TwoRecordingsCountTwoSessions)
{
    // The stored number 5 is the start of the count: a stop while idle leaves it at 5, and the two
    // recordings below bring it to 7.
    make(5);
    transport()->stop();
    EXPECT_TRUE(m_log.messages.empty()) << "a stop while idle";
    EXPECT_EQ(m_device->recordingSessionNumber(), 5);

    // Setting the host's flag alone tells the device nothing; it learns of the recording at the
    // next tick and then sends 10.
    transport()->setRecording(true);
    transport()->tick();
    EXPECT_TRUE(m_device->isRecording());
    transport()->tick();
    EXPECT_EQ(m_log.messages, (std::vector<std::int32_t>{10})) << "a poll while recording changes nothing";
    transport()->setRecording(false);
    transport()->tick();
    EXPECT_FALSE(m_device->isRecording());

    // The second recording ends with the host's stop.
    transport()->setRecording(true);
    transport()->tick();
    // The stop ends the session without another poll, so 11 follows 10 at once. The host's
    // recording flag is not cleared here.
    transport()->stop();
    EXPECT_FALSE(m_device->isRecording());
    EXPECT_EQ(m_log.messages, (std::vector<std::int32_t>{10, 11, 10, 11}));
    EXPECT_EQ(m_device->recordingSessionNumber(), 7);

    // The host still records: a third session, counted from a stored number
    // at the top of the range.
    m_device->setRecordingSessionNumber(std::numeric_limits<std::int32_t>::max());
    // The count must wrap from 2147483647 to -2147483648 when this session starts.
    transport()->tick();
    EXPECT_EQ(m_device->recordingSessionNumber(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(TransportDeviceTest, ReadingsFollowTheHostTransportWhenThereIsOne)
{
    transport()->setPosition(12.5);
    transport()->setRecording(true);
    transport()->setTransportFlag(true);
    struct Row
    {
        bool withTransport;
        double position;
        bool flags;
    };
    // The transport holds the same values for both rows. Without it the device answers -1.0 for
    // the position and false for both flags.
    const Row rows[] = {{true, 12.5, true}, {false, -1.0, false}};
    for (const Row& row : rows) {
        make(3, row.withTransport);
        EXPECT_DOUBLE_EQ(m_device->hostPosition(), row.position);
        EXPECT_EQ(m_device->hostRecordState(), row.flags);
        EXPECT_EQ(m_device->hostTransportFlag(), row.flags);
        // Called directly, since a device without a transport is no slave and a tick of the
        // transport would not reach it.
        m_device->transportIdle();
        EXPECT_EQ(m_device->isRecording(), row.flags) << "a poll starts a recording only with a transport";
        EXPECT_EQ(transport()->slaveCount(), row.withTransport ? 1 : 0);
        removeUpdateDependent(m_device, &m_log);
        m_device->release();
        m_device = nullptr;
    }
}

} // namespace
