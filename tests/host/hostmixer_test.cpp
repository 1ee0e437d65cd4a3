// The host mixer and control room mirrors against the simulated host: made
// by the root when the host has them, channels created and removed through
// the host's interfaces, the control room's talkback and its switch.

#include "devicefixture.h"
#include "rootfixture.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostcontrolroomchannel.h"
#include "host/hostapi/ihostmixerchannel.h"
#include "host/hostapi/ihostspeakerarrangement.h"
#include "host/hostapi/ihosttalkback.h"
#include "host/devices/izudevice.h"
#include "host/devices/izuhostcontrolroom.h"
#include "host/devices/izuhostdevice.h"
#include "host/access/izuhostvalue.h"
#include "host/devices/zumox3controlroom.h"
#include "host/devices/zumox3device.h"
#include "host/access/zumox3hostaccess.h"
#include "host/devices/zumox3hostdeviceserver.h"
#include "host/devices/zumox3hostmixer.h"
#include "host/devices/zumox3hosttransportdevice.h"
#include "host/access/zumox3hostvalue.h"
#include "simhost/simcontrolroom.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"
#include "simhost/simmixerobject.h"
#include "simhost/simnode.h"
#include "simhost/simobjecttree.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtransport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using SimHost::SimMixerChannel;

// The root connected to a host with a mixer, a control room and an active
// project, so that announced channels reach the device server.
class HostMixerTest : public RootFixture
{
protected:
    // Hides the base's connect() to open a project first, so the root meets an active project when
    // it connects. Channels added before this call are announced during the connection.
    void connect()
    {
        manager()->open(QStringLiteral("song"));
        RootFixture::connect();
    }
    IZuHostMixer* mixer() const { return m_root->hostMixer(); }
    // Null before a mixer has been mirrored, and also when the host offers no control room.
    IZuHostControlRoom* room() const { return mixer() ? mixer()->controlRoom() : nullptr; }
    // The server's device of the node, or null.
    IZuDevice* deviceOf(SimHost::SimNode* node) const
    {
        for (IZuDevice* device : m_root->hostDevices()) {
            if (device->hostNode() == static_cast<Tarvik::IHostValue*>(node))
                return device;
        }
        return nullptr;
    }
    // Host calls logged after the mark that match the filter; a mark taken right before a step
    // leaves out whatever came earlier.
    QStringList calls(int mark, const QString& filter) const { return m_host->log().since(mark, filter); }
};

// Each row has a host of its own (the fixture's would count as live).
TEST(HostMixerMadeTest, TheControlRoomNeedsTheDelayMemberAndTheRoomObject)
{
    struct Row
    {
        const char* name;
        std::function<void(SimHost::SimHost*, SimHost::SimMixer*)> change;
        bool room;
    };
    // The mixer mirror is made in every row; the rows take one thing at a time away from a
    // complete host, and either loss costs the control room alone.
    const Row rows[] = {
        {"both", [](SimHost::SimHost*, SimHost::SimMixer*) {}, true},
        {"no \"delayCompConstrained\"",
         [](SimHost::SimHost*, SimHost::SimMixer* mixer) { mixer->mixer()->removeMember("delayCompConstrained"); },
         false},
        {"no \"MOX Control Room\"",
         [](SimHost::SimHost* host, SimHost::SimMixer*) {
             host->objectTree()->removeObject("MOX Control Room");
         },
         false},
    };
    for (const Row& row : rows) {
        auto host = std::make_unique<SimHost::SimHost>();
        auto simMixer = std::make_unique<SimHost::SimMixer>(host.get());
        // The host is cut down before the root connects to it, so the root never sees the part
        // that is taken away.
        row.change(host.get(), simMixer.get());
        auto* root = new ZuMox3HostAccess(nullptr);
        root->connectHost(static_cast<Tarvik::IHostServices*>(host->context()));
        ASSERT_NE(root->hostMixer(), nullptr) << row.name;
        EXPECT_EQ(root->hostMixer()->controlRoom() != nullptr, row.room) << row.name;
        EXPECT_EQ(root->hostMixer()->reservedMixerOperation(), nullptr);
        // The root lets go first, then the simulated mixer, so the check sees a host that nothing
        // should hold on to.
        root->release();
        simMixer.reset();
        EXPECT_EQ(host->checkClean(), QStringList()) << row.name;
    }
}

TEST_F(HostMixerTest, CreateInputChannelAnswersTheNewInputDevice)
{
    SimMixerChannel* existing = m_mixer->addChannel("InputChannel", "In 1");
    existing->setBus({0x3}, true);
    connect();
    ASSERT_NE(mixer(), nullptr);
    ASSERT_NE(deviceOf(existing), nullptr);

    int mark = m_host->log().mark();
    // U+00E9 lies inside Latin-1 and stays as it is; U+2603 does not and becomes "?".
    IZuDevice* created = mixer()->createInputChannel(QStringLiteral("Guitar"), QStringLiteral("Caf\u00e9 \u2603"));
    EXPECT_EQ(calls(mark, "createChannel"),
              QStringList{QStringLiteral("host mixer IHostMixerChannel.createChannel 1 Guitar Caf\u00e9 ? 3")})
        << "stereo arrangement, characters outside Latin-1 as \"?\"";
    ASSERT_NE(created, nullptr);
    // An input device was there before the call, so answering with just any input device would not
    // do: it must be the one for the node at index 1, after "In 1" at index 0.
    EXPECT_NE(created, deviceOf(existing));
    EXPECT_EQ(created->hostNode(), static_cast<Tarvik::IHostValue*>(m_mixer->channels()->childAt(1)));
    EXPECT_EQ(ZuMox3Device::fromDevice(created)->kind(), IZuHostDevice::kInput);

    // The host makes the channel but tells nobody: no device to answer.
    m_mixer->setAnnounceCreated(false);
    // The device comes from the server, so a channel that is not announced gives null. It stays in
    // the host all the same: "In 1", "Guitar" and "Quiet" make three.
    EXPECT_EQ(mixer()->createInputChannel(QStringLiteral("Quiet"), QString()), nullptr);
    EXPECT_EQ(m_mixer->channels()->childCount(), 3);
}

TEST_F(HostMixerTest, CreateInputChannelWithoutTheHostsInterfacesMakesNothing)
{
    struct Row
    {
        const char* name;
        std::function<void(SimHost::SimHost*, SimHost::SimMixer*)> withhold;
    };
    const Row rows[] = {
        {"no channel interface",
         [](SimHost::SimHost*, SimHost::SimMixer* mixer) {
             mixer->mixerObject()->withdraw(Tarvik::IHostMixerChannel::iid);
         }},
        {"no speaker arrangement",
         [](SimHost::SimHost* host, SimHost::SimMixer*) { host->disable(Tarvik::IHostSpeakerArrangement::iid); }},
    };
    // The interfaces are withheld after the connection, so createInputChannel has to find out at
    // the time of the call.
    connect();
    for (const Row& row : rows) {
        row.withhold(m_host.get(), m_mixer.get());
        const int mark = m_host->log().mark();
        EXPECT_EQ(mixer()->createInputChannel(QStringLiteral("In"), QStringLiteral("In")), nullptr) << row.name;
        // A null answer alone would also fit a channel made but not announced; the empty log shows
        // that the host was not asked at all.
        EXPECT_EQ(calls(mark, "createChannel"), QStringList()) << row.name;
    }
    EXPECT_EQ(m_mixer->channels()->childCount(), 0);
}

TEST_F(HostMixerTest, RemovalsGoThroughTheHostsChannelInterfaces)
{
    connect();
    IZuDevice* input = mixer()->createInputChannel(QStringLiteral("Vox"), QStringLiteral("Vox"));
    IZuDevice* studio = room()->createStudioChannel(QStringLiteral("Booth"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(studio, nullptr);

    // Each interface removes only its own channels.
    EXPECT_FALSE(mixer()->removeChannel(studio));
    EXPECT_FALSE(room()->removeStudioChannel(input));
    EXPECT_FALSE(mixer()->removeChannel(nullptr));
    EXPECT_FALSE(room()->removeStudioChannel(nullptr));
    EXPECT_EQ(m_root->hostDevices().size(), 2);

    EXPECT_TRUE(mixer()->removeChannel(input));
    EXPECT_TRUE(room()->removeStudioChannel(studio));
    EXPECT_TRUE(m_root->hostDevices().isEmpty()) << "the host's deletions reached the server";
    EXPECT_EQ(m_mixer->channels()->childCount(), 0);
    EXPECT_EQ(m_mixer->controlRoom()->childCount(), 0);

    // Without the interfaces the host is not asked.
    IZuDevice* again = mixer()->createInputChannel(QStringLiteral("Vox"), QStringLiteral("Vox"));
    IZuDevice* booth = room()->createStudioChannel(QStringLiteral("Booth"));
    // Withdrawn after both channels exist, because creating them uses the same interfaces. The
    // mark comes last, so the log is compared for the removals alone.
    m_mixer->mixerObject()->withdraw(Tarvik::IHostMixerChannel::iid);
    // Here room() of the simulated mixer is the object with the interfaces, whereas controlRoom()
    // is the node whose children are the channels.
    m_mixer->room()->withdraw(Tarvik::IHostControlRoomChannel::iid);
    const int mark = m_host->log().mark();
    EXPECT_FALSE(mixer()->removeChannel(again));
    EXPECT_FALSE(room()->removeStudioChannel(booth));
    EXPECT_EQ(calls(mark, "removeChannel"), QStringList());
}

TEST_F(HostMixerTest, StudioChannelsAndTheControlRoomChannel)
{
    // Added before connecting and below the control room node, so it is child 0 there and the
    // studio channel made later is child 1.
    SimMixerChannel* main = m_mixer->addChannel("ControlRoomChannel", "Main", m_mixer->controlRoom());
    connect();
    ASSERT_NE(room(), nullptr);
    EXPECT_TRUE(room()->canCreateStudioChannels());
    EXPECT_EQ(room()->controlRoomChannel(), deviceOf(main)) << "announced at connection";

    int mark = m_host->log().mark();
    IZuDevice* studio = room()->createStudioChannel(QStringLiteral("Booth"));
    EXPECT_EQ(calls(mark, "createChannel"),
              QStringList{"host room IHostControlRoomChannel.createChannel Booth 3"});
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(ZuMox3Device::fromDevice(studio)->kind(), IZuHostDevice::kStudioChannel);
    EXPECT_EQ(studio->hostNode(), static_cast<Tarvik::IHostValue*>(m_mixer->controlRoom()->childAt(1)));

    m_mixer->setAnnounceCreated(false);
    EXPECT_EQ(room()->createStudioChannel(QStringLiteral("Quiet")), nullptr) << "no device came";

    // Without the control room's channel interface.
    m_mixer->room()->withdraw(Tarvik::IHostControlRoomChannel::iid);
    EXPECT_FALSE(room()->canCreateStudioChannels());
    mark = m_host->log().mark();
    EXPECT_EQ(room()->createStudioChannel(QStringLiteral("Booth")), nullptr);
    EXPECT_EQ(calls(mark, "createChannel"), QStringList());

    // No control room channel once the host deletes it.
    m_mixer->deleteChannel(m_mixer->controlRoom(), main);
    // The device answered above is gone with its channel, so the room has to answer null and not
    // the old pointer.
    EXPECT_EQ(room()->controlRoomChannel(), nullptr);
}

TEST_F(HostMixerTest, EnableControlRoomWritesOnlyADisabledRoom)
{
    connect();
    // member() hands out a reference, which the test returns at its end.
    SimHost::SimNode* disable = m_mixer->controlRoom()->member("disableControlRoom");
    ASSERT_NE(disable, nullptr);
    struct Row
    {
        std::int64_t before;
        int writes;
    };
    // A value above zero counts as disabled: 1 and 2 are each overwritten with 0 by one write,
    // while 0 and -1 are left as they stand, without a write.
    const Row rows[] = {{1, 1}, {0, 0}, {-1, 0}, {2, 1}};
    for (const Row& row : rows) {
        disable->setValue(row.before);
        // Marked after setValue, so the test's own change is not among the counted writes.
        const int mark = m_host->log().mark();
        mixer()->enableControlRoom();
        EXPECT_EQ(calls(mark, "setIntegerValue").size(), row.writes) << row.before;
        EXPECT_EQ(disable->value(), row.writes ? 0 : row.before);
    }
    disable->release();
}

TEST_F(HostMixerTest, TalkbackIsAddedOnceAndItsSwitchFollowsTheHost)
{
    connect();
    ASSERT_NE(room(), nullptr);
    EXPECT_FALSE(room()->hasTalkbackChannel());
    int mark = m_host->log().mark();
    // The second call has to notice the channel made by the first; the log may hold one
    // addTalkbackChannel.
    room()->ensureTalkbackChannel();
    room()->ensureTalkbackChannel();
    EXPECT_EQ(calls(mark, "addTalkbackChannel"),
              QStringList{"host room IHostTalkback.addTalkbackChannel Talkback"});
    EXPECT_TRUE(room()->hasTalkbackChannel());

    // The host's member is called "talkback", but the room offers it as "talkbackswitch" and not
    // under its own name.
    EXPECT_EQ(room()->hostValue(QStringLiteral("talkback")), nullptr);
    IZuHostValue* talkbackSwitch = room()->hostValue(QStringLiteral("talkbackswitch"));
    ASSERT_NE(talkbackSwitch, nullptr);
    // The signal belongs to ZuMox3HostValue, so the interface pointer has to be cast before the
    // spy can listen.
    auto* value = dynamic_cast<ZuMox3HostValue*>(talkbackSwitch);
    ASSERT_NE(value, nullptr);
    QSignalSpy changes(value, &ZuMox3HostValue::hostValueChanged);
    SimHost::SimNode* talkback = m_mixer->controlRoom()->member("talkback");
    talkback->setRealValue(1.0);
    // Setting the value and touching the node must together lead to one signal, with the new value
    // then readable through the mirror.
    m_mixer->touch(talkback);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(talkbackSwitch->value(), 1.0);
    talkback->release();

    // Without the talkback interface: no channel and no call.
    m_mixer->room()->withdraw(Tarvik::IHostTalkback::iid);
    // The channel was added above, but without the interface the room cannot report it and answers
    // false.
    EXPECT_FALSE(room()->hasTalkbackChannel());
    mark = m_host->log().mark();
    room()->ensureTalkbackChannel();
    EXPECT_EQ(calls(mark, "Talkback"), QStringList());
}

TEST_F(HostMixerTest, TeardownWithRoomTalkbackAndARecordingLeavesTheHostClean)
{
    connect();
    ASSERT_NE(room(), nullptr);
    room()->ensureTalkbackChannel();
    // The answers are not used: the channels are there to be alive at teardown.
    mixer()->createInputChannel(QStringLiteral("Vox"), QStringLiteral("Vox"));
    room()->createStudioChannel(QStringLiteral("Booth"));
    m_host->transport()->setRecording(true);
    m_host->transport()->tick();
    // An assertion, since the teardown would prove nothing about a recording that the root has not
    // noticed.
    ASSERT_TRUE(m_root->transportDevice()->isRecording());
    // TearDown releases the root while recording and checks the host.
}

} // namespace
